(() => {
  const d = document.body.dataset;
  const base = d.actions;
  const limit = Number(d.limit || 0);
  let locked = d.locked === "true";
  const picked = new Set(),
    liked = new Set();
  const toast = document.getElementById("toast");
  let toastTimer = 0;
  const say = (text) => {
    toast.textContent = text;
    toast.classList.add("show");
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => toast.classList.remove("show"), 2600);
  };
  const emailKey = "pelgo_gallery_email";
  let email = localStorage.getItem(emailKey) || "";
  let pin = "";

  const post = async (action, body) => {
    const res = await fetch(base + "/" + action, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email, ...body }),
    });
    const data = await res.json().catch(() => ({}));
    if (!res.ok) throw Object.assign(new Error(data.error || "Something went wrong"), { status: res.status, data });
    return data;
  };

  const ask = (id, setup) =>
    new Promise((resolve) => {
      const dlg = document.getElementById(id);
      const form = dlg.querySelector("form");
      if (setup) setup(dlg);
      const done = (value) => {
        dlg.close();
        form.onsubmit = null;
        dlg.oncancel = null;
        resolve(value);
      };
      form.onsubmit = (e) => {
        e.preventDefault();
        done(dlg.querySelector("input,textarea").value);
      };
      dlg.querySelector("[data-cancel]").onclick = () => done(null);
      dlg.oncancel = () => done(null);
      dlg.showModal();
    });

  const needEmail = async () => {
    if (email) return true;
    const given = await ask("email-dialog");
    if (!given) return false;
    email = given.trim().toLowerCase();
    localStorage.setItem(emailKey, email);
    document.querySelectorAll("[data-email]").forEach((n) => (n.textContent = email));
    return true;
  };

  const counter = document.getElementById("pick-count");
  const submitButton = document.getElementById("submit-selection");
  const showPicks = () => {
    document.querySelectorAll(".tile[data-file]").forEach((t) => {
      const on = picked.has(t.dataset.file);
      t.classList.toggle("picked", on);
      const b = t.querySelector("[data-pick]");
      if (b) {
        b.setAttribute("aria-pressed", String(on));
        b.textContent = on ? "Picked" : "Pick";
      }
      const l = t.querySelector("[data-like]");
      if (l) l.setAttribute("aria-pressed", String(liked.has(t.dataset.file)));
    });
    if (counter) counter.textContent = limit > 0 ? `${picked.size} of ${limit} selected` : `${picked.size} selected`;
    if (submitButton) submitButton.disabled = locked || picked.size === 0;
  };

  const tileOf = (el) => el.closest(".tile");
  document.addEventListener("click", async (e) => {
    const button = e.target.closest("button");
    if (!button) return;
    try {
      if (button.hasAttribute("data-pick")) {
        if (locked) return say("The studio has locked this selection");
        if (!(await needEmail())) return;
        const id = tileOf(button).dataset.file;
        const want = !picked.has(id);
        await post("pick", { fileId: id, picked: want });
        want ? picked.add(id) : picked.delete(id);
        showPicks();
      } else if (button.hasAttribute("data-like")) {
        if (!(await needEmail())) return;
        const id = tileOf(button).dataset.file;
        const want = !liked.has(id);
        await post("like", { fileId: id, liked: want });
        want ? liked.add(id) : liked.delete(id);
        showPicks();
      } else if (button.hasAttribute("data-comment")) {
        if (!(await needEmail())) return;
        const tile = tileOf(button);
        const text = await ask("comment-dialog", (dlg) => {
          dlg.querySelector("[data-file-name]").textContent = tile.dataset.name;
          dlg.querySelector("textarea").value = "";
        });
        if (!text || !text.trim()) return;
        await post("comment", { fileId: tile.dataset.file, text });
        say("Note saved");
      } else if (button.id === "submit-selection") {
        if (!(await needEmail())) return;
        const r = await post("submit", {});
        say(`Selection of ${r.submitted} sent to the studio`);
      } else if (button.hasAttribute("data-download")) {
        if (!(await needEmail())) return;
        const tile = tileOf(button);
        await download(tile ? [tile.dataset.file] : null);
      }
    } catch (err) {
      if (err.data && err.data.code === "selection_locked") {
        locked = true;
        showPicks();
      }
      say(err.message);
    }
  });

  const download = async (fileIds) => {
    const body = { mode: d.mode === "extra" ? "extra" : undefined, fileIds: fileIds || undefined };
    for (;;) {
      if (d.requirePin === "true" && !pin) {
        const given = await ask("pin-dialog", (dlg) => {
          dlg.querySelector("input").value = "";
        });
        if (!given) return;
        pin = given.trim();
      }
      try {
        const r = await post("download", { ...body, pin: pin || undefined });
        for (const f of r.files) {
          const a = document.createElement("a");
          a.href = f.url;
          a.download = f.file_name;
          document.body.append(a);
          a.click();
          a.remove();
        }
        say(r.files.length === 1 ? "Download started" : `Downloading ${r.files.length} files`);
        return;
      } catch (err) {
        const code = err.data && err.data.code;
        if (code !== "pin_incorrect" && code !== "pin_required") throw err;
        pin = "";
        const left = err.data.attempts_left;
        document.querySelector("#pin-dialog .error").textContent =
          code === "pin_incorrect" ? `That PIN is not right${left !== undefined ? ` (${left} attempts left)` : ""}` : "";
        if (code === "pin_incorrect") say("That PIN is not right");
      }
    }
  };

  document.querySelectorAll("[data-email]").forEach((n) => (n.textContent = email));
  if (email && base && d.mode === "proofs") {
    post("state", {})
      .then((s) => {
        s.picked.forEach((id) => picked.add(id));
        s.liked.forEach((id) => liked.add(id));
        locked = s.locked;
        showPicks();
      })
      .catch(() => {});
  }
  showPicks();
})();
