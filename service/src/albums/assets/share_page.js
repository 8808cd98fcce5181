(() => {
  const d = document.body.dataset;
  const revision = Number(d.revision);
  const toast = document.getElementById("toast");
  let toastTimer = 0;
  const say = (text) => {
    toast.textContent = text;
    toast.classList.add("show");
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => toast.classList.remove("show"), 3000);
  };
  const nameKey = "pelgo_album_name";
  let name = localStorage.getItem(nameKey) || "";

  const post = async (action, body) => {
    const res = await fetch(d.actions + "/" + action, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name, revision, ...body }),
    });
    const data = await res.json().catch(() => ({}));
    if (!res.ok) throw new Error(data.error || "Something went wrong");
    return data;
  };

  const ask = (id, setup) =>
    new Promise((resolve) => {
      const dlg = document.getElementById(id);
      const form = dlg.querySelector("form");
      const field = dlg.querySelector("input,textarea");
      field.value = "";
      if (setup) setup(dlg);
      const done = (value) => {
        dlg.close();
        form.onsubmit = null;
        dlg.oncancel = null;
        resolve(value);
      };
      form.onsubmit = (e) => {
        e.preventDefault();
        done(field.value);
      };
      dlg.querySelector("[data-cancel]").onclick = () => done(null);
      dlg.oncancel = () => done(null);
      dlg.showModal();
    });

  const needName = async () => {
    if (name) return true;
    const given = await ask("name-dialog");
    if (!given || !given.trim()) return false;
    name = given.trim();
    localStorage.setItem(nameKey, name);
    return true;
  };

  const approval = document.getElementById("approval");
  const approvalTexts = {
    pending: "Waiting for your approval",
    approved: "You approved this album",
    changes_requested: "You asked for changes",
  };
  const showApproval = (status) => {
    approval.dataset.status = status;
    approval.textContent = approvalTexts[status] || approvalTexts.pending;
  };

  const addNote = (item, comment) => {
    let list = item.querySelector(".notes");
    if (!list) {
      list = document.createElement("ul");
      list.className = "notes";
      item.append(list);
    }
    const li = document.createElement("li");
    const who = document.createElement("b");
    who.textContent = comment.author_name;
    li.append(who);
    if (comment.file_name) {
      const about = document.createElement("span");
      about.className = "about";
      about.textContent = comment.file_name;
      li.append(about);
    }
    li.append(document.createTextNode(comment.text));
    list.append(li);
  };

  document.addEventListener("click", async (e) => {
    const target = e.target.closest("button");
    if (!target) return;
    try {
      const item = target.closest(".item");
      if (item && (target.hasAttribute("data-comment") || target.dataset.photo)) {
        if (!(await needName())) return;
        const photo = target.dataset.photo || "";
        const text = await ask("comment-dialog", (dlg) => {
          dlg.querySelector("[data-about]").textContent = (photo ? "This photo on " : "") + item.dataset.label;
        });
        if (!text || !text.trim()) return;
        const r = await post("comments", { spread_index: Number(item.dataset.index), photo_id: photo || undefined, text });
        addNote(item, r.comment);
        say("Comment sent to the studio");
      } else if (target.dataset.decide) {
        if (!(await needName())) return;
        let note = "";
        if (target.dataset.decide === "changes_requested") {
          note = await ask("changes-dialog");
          if (note === null) return;
        }
        const r = await post("approval", { status: target.dataset.decide, note });
        showApproval(r.approval.status);
        say(r.approval.status === "approved" ? "Thank you — the studio will be told you approved" : "The studio will see what you asked for");
      }
    } catch (err) {
      say(err.message);
    }
  });
  showApproval(approval.dataset.status);
})();
