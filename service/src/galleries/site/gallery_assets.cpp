#include "galleries/site/gallery_assets.hpp"

namespace pelgo::service {

const char* const kGallerySiteCss = R"CSS(
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--text);font-family:var(--font);--muted:color-mix(in srgb,var(--text) 55%,transparent)}
a{color:var(--accent)}
button{font:inherit;cursor:pointer;border-radius:999px;border:1px solid var(--accent);background:transparent;color:var(--accent);padding:.35rem .8rem}
button.primary{background:var(--accent);color:var(--bg)}
button[aria-pressed=true]{background:var(--accent);color:var(--bg)}
button:disabled{opacity:.5;cursor:default}
.cover{position:relative;min-height:62vh;display:flex;overflow:hidden}
.cover .media{position:absolute;inset:0}
.cover img{width:100%;height:100%;object-fit:cover;position:absolute;inset:0}
.cover .words{position:relative;margin:auto auto 3rem;text-align:center;padding:1rem 2rem}
.cover .date{letter-spacing:.2em;text-transform:uppercase;font-size:.85rem;margin-bottom:.6rem}
.cover h1{margin:0;font-weight:400;line-height:1.1;overflow-wrap:anywhere}
.t60{font-size:60px}.t50{font-size:50px}.t40{font-size:40px}.t32{font-size:32px}.t24{font-size:24px}
.cover-classic .words{color:#fff;text-shadow:0 2px 12px rgba(0,0,0,.55)}
.cover-split{display:grid;grid-template-columns:1fr 1fr}
.cover-split .media{position:relative}
.cover-split .words{margin:auto}
.cover-label .words{background:var(--bg);border-radius:var(--radius);margin:auto;box-shadow:0 8px 30px rgba(0,0,0,.25)}
.cover-framed{flex-direction:column;padding:2.5rem 2.5rem 0}
.cover-framed .media{position:relative;flex:1;min-height:50vh;border:1px solid var(--muted);border-radius:var(--radius);overflow:hidden}
.cover-framed .words{margin:1.5rem auto 0}
.cover.empty{min-height:30vh}
header.bar{position:sticky;top:0;z-index:2;display:flex;flex-wrap:wrap;gap:.75rem 1.25rem;align-items:center;padding:.75rem 1.5rem;
 background:color-mix(in srgb,var(--bg) 94%,transparent);border-bottom:1px solid color-mix(in srgb,var(--text) 12%,transparent)}
header.bar .studio{font-weight:600}
header.bar .muted,.muted{color:var(--muted)}
header.bar .spacer{flex:1}
nav.collections{display:flex;gap:.5rem;flex-wrap:wrap;padding:1rem 1.5rem 0}
nav.collections a{padding:.3rem .8rem;border-radius:999px;text-decoration:none;border:1px solid var(--muted)}
nav.collections a[aria-current=page]{background:var(--accent);color:var(--bg);border-color:var(--accent)}
main{padding:1.5rem}
.grid{display:grid;grid-template-columns:repeat(var(--cols),minmax(0,1fr));gap:var(--gap);list-style:none;margin:0;padding:0}
@media (max-width:1279px){.grid{grid-template-columns:repeat(var(--cols-l),minmax(0,1fr))}}
@media (max-width:899px){.grid{grid-template-columns:repeat(var(--cols-m),minmax(0,1fr))}}
@media (max-width:599px){.grid{grid-template-columns:repeat(2,minmax(0,1fr))}}
.tile{position:relative}
.tile .frame{aspect-ratio:1;border-radius:var(--radius);overflow:hidden;background:color-mix(in srgb,var(--text) 8%,transparent)}
.tile img,.tile video{width:100%;height:100%;object-fit:cover;display:block}
.tile.picked .frame{outline:3px solid var(--accent);outline-offset:2px}
.tile .name{font-size:.8rem;color:var(--muted);margin:.35rem 0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.tile .actions{display:flex;gap:.35rem;flex-wrap:wrap}
.tile .actions button{padding:.2rem .6rem;font-size:.8rem}
.empty-state{text-align:center;padding:4rem 1rem;color:var(--muted)}
.notice{max-width:32rem;margin:18vh auto;text-align:center;padding:0 1.5rem}
.notice h1{font-weight:400}
dialog{border:0;border-radius:12px;padding:1.5rem;max-width:24rem;width:90%;background:var(--bg);color:var(--text);box-shadow:0 20px 60px rgba(0,0,0,.35)}
dialog::backdrop{background:rgba(0,0,0,.45)}
dialog label{display:block;margin-bottom:.5rem}
dialog input,dialog textarea{width:100%;padding:.5rem;font:inherit;border:1px solid var(--muted);border-radius:6px;background:transparent;color:var(--text)}
dialog .row{display:flex;gap:.5rem;justify-content:flex-end;margin-top:1rem}
dialog .error{color:#b3261e;min-height:1.2em;margin:.5rem 0 0}
#toast{position:fixed;left:50%;bottom:1.5rem;transform:translateX(-50%);background:var(--text);color:var(--bg);padding:.6rem 1rem;border-radius:8px;opacity:0;transition:opacity .2s;pointer-events:none}
#toast.show{opacity:1}
)CSS";

// Settings come from <body data-…>; every text put on the page goes through textContent.
const char* const kGallerySiteScript = R"JS(
(() => {
  const d = document.body.dataset;
  const base = d.actions;
  const limit = Number(d.limit || 0);
  let locked = d.locked === "true";
  const picked = new Set(), liked = new Set();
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

  const ask = (id, setup) => new Promise((resolve) => {
    const dlg = document.getElementById(id);
    const form = dlg.querySelector("form");
    if (setup) setup(dlg);
    const done = (value) => { dlg.close(); form.onsubmit = null; dlg.oncancel = null; resolve(value); };
    form.onsubmit = (e) => { e.preventDefault(); done(dlg.querySelector("input,textarea").value); };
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
      if (b) { b.setAttribute("aria-pressed", String(on)); b.textContent = on ? "Picked" : "Pick"; }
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
      if (err.data && err.data.code === "selection_locked") { locked = true; showPicks(); }
      say(err.message);
    }
  });

  const download = async (fileIds) => {
    const body = { mode: d.mode === "extra" ? "extra" : undefined, fileIds: fileIds || undefined };
    for (;;) {
      if (d.requirePin === "true" && !pin) {
        const given = await ask("pin-dialog", (dlg) => { dlg.querySelector("input").value = ""; });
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
    post("state", {}).then((s) => {
      s.picked.forEach((id) => picked.add(id));
      s.liked.forEach((id) => liked.add(id));
      locked = s.locked;
      showPicks();
    }).catch(() => {});
  }
  showPicks();
})();
)JS";

}  // namespace pelgo::service
