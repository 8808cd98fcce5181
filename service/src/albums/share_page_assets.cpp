/*
 * Holds the look and the behaviour of the client's album page as two raw string constants, so both
 * are plain text to the C++ compiler and get no checking at build time. They meet in the page
 * markup: the script sets classes and data attributes, and the style sheet reacts to them. A click
 * runs through one document-wide handler, which asks for the client's name if needed, then for
 * text, posts JSON and updates the page from the reply. Renaming a class, id or data attribute
 * therefore means changing the style sheet, the script and the markup together.
 */
#include "albums/share_page_assets.hpp"

namespace pelgo::service::albums {

// The script relies on several selectors here: "show" on #toast, "notes" and "about" for added
// comments, and data-status on #approval, whose values must match the keys of approvalTexts.
// Frames are positioned absolutely inside .page, so they give it no height; no rule here sets one,
// and it has to come from the markup. The page width takes the smaller of a viewport width and a
// viewport height share, so a spread fits wide and tall screens alike. The toast has
// pointer-events off because it stays in place at opacity 0 and would otherwise swallow clicks.
// The text must not contain the closing delimiter )CSS followed by a quote.
const char* const kSharePageCss = R"CSS(
*{box-sizing:border-box}
body{margin:0;background:#1d1d1f;color:#f5f5f7;font-family:'DejaVu Sans',sans-serif}
header{display:flex;flex-wrap:wrap;align-items:center;gap:12px 24px;padding:16px 24px}
h1{margin:0;font-size:20px;font-weight:600}header p{margin:4px 0 0;color:#a1a1a6;font-size:13px}
.spacer{flex:1}.proof{display:flex;align-items:center;gap:10px;flex-wrap:wrap}
#approval{font-size:13px;color:#a1a1a6}#approval[data-status=approved]{color:#7ee2a8}#approval[data-status=changes_requested]{color:#ffb86b}
button{font:inherit;font-size:13px;cursor:pointer;border-radius:999px;border:1px solid #f5f5f7;background:transparent;color:#f5f5f7;padding:6px 14px}
button.primary{background:#f5f5f7;color:#1d1d1f}button:disabled{opacity:.5;cursor:default}
.book{display:flex;align-items:flex-start;overflow-x:auto;scroll-snap-type:x mandatory;gap:48px;padding:24px;scrollbar-color:#555 #1d1d1f}
.item{flex:0 0 auto;scroll-snap-align:center;max-width:min(84vw,120vh)}
.sheet{display:flex;box-shadow:0 8px 28px rgba(0,0,0,.5)}
.page{position:relative;width:min(42vw,60vh);background:#fff;overflow:hidden}
.page+.page{border-left:1px solid #ddd}.cover .page{width:min(60vw,70vh)}
.frame{position:absolute;overflow:hidden;border:0;padding:0;margin:0;border-radius:0;background:#eee;cursor:pointer}
.frame img{width:100%;height:100%;object-fit:cover;display:block}.fit img{object-fit:contain}
.frame:focus-visible{outline:3px solid #0a84ff;outline-offset:-3px}
.under{display:flex;align-items:center;justify-content:space-between;gap:12px;margin-top:10px}
.label{color:#a1a1a6;font-size:12px}.under button{padding:3px 12px;font-size:12px}
.notes{list-style:none;margin:8px 0 0;padding:0;font-size:13px}
.notes li{background:#2c2c2e;border-radius:8px;padding:6px 10px;margin-top:6px;overflow-wrap:anywhere}
.notes b{font-weight:600;margin-right:6px}.notes .about{color:#a1a1a6;margin-right:6px}
dialog{border:0;border-radius:12px;padding:20px;max-width:26rem;width:90%;background:#f5f5f7;color:#1d1d1f;box-shadow:0 20px 60px rgba(0,0,0,.45)}
dialog::backdrop{background:rgba(0,0,0,.55)}dialog h2{margin:0 0 12px;font-size:17px}
dialog label{display:block;margin-bottom:6px;font-size:13px}
dialog input,dialog textarea{width:100%;padding:8px;font:inherit;border:1px solid #888;border-radius:6px}
dialog .row{display:flex;gap:8px;justify-content:flex-end;margin-top:14px}
dialog button{border-color:#1d1d1f;color:#1d1d1f}dialog button.primary{background:#1d1d1f;color:#f5f5f7}
#toast{position:fixed;left:50%;bottom:24px;transform:translateX(-50%);background:#f5f5f7;color:#1d1d1f;padding:10px 16px;border-radius:8px;opacity:0;transition:opacity .2s;pointer-events:none}
#toast.show{opacity:1}
)CSS";

// Elements are looked up as soon as the script runs, so it has to come after them in the page.
// ask() resolves to the field's text, or to null on the cancel button or Escape; it clears the
// field and sets its handlers anew on each call, so one dialog serves many questions. A blank name
// or comment ends the action without a request, while an empty note for "changes_requested" is
// still sent and only null stops it. post() adds the name and the revision read at load, and
// throws on a failed reply, which the click handler shows as a toast. An undefined photo_id is
// left out of the JSON.
const char* const kSharePageScript = R"JS(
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

  const ask = (id, setup) => new Promise((resolve) => {
    const dlg = document.getElementById(id);
    const form = dlg.querySelector("form");
    const field = dlg.querySelector("input,textarea");
    field.value = "";
    if (setup) setup(dlg);
    const done = (value) => { dlg.close(); form.onsubmit = null; dlg.oncancel = null; resolve(value); };
    form.onsubmit = (e) => { e.preventDefault(); done(field.value); };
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
)JS";

}  // namespace pelgo::service::albums
