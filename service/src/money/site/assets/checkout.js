(() => {
  const form = document.getElementById("pay");
  const result = document.getElementById("result");
  const card = document.getElementById("card-fields");
  const transfer = document.getElementById("transfer-fields");
  const submit = form.querySelector("button[type=submit]");
  form.addEventListener("change", () => {
    const method = form.elements.method.value;
    card.hidden = method !== "card";
    transfer.hidden = method !== "bank_transfer";
    submit.textContent = method === "card" ? submit.dataset.cardLabel : "I have sent the transfer";
  });
  form.addEventListener("submit", async (e) => {
    e.preventDefault();
    const method = form.elements.method.value;
    const body =
      method === "card"
        ? { method, card: { number: form.elements.number.value, expiry: form.elements.expiry.value, cvc: form.elements.cvc.value } }
        : { method, reference: form.elements.reference.value };
    submit.disabled = true;
    result.className = "";
    result.textContent = "Processing…";
    try {
      const res = await fetch(form.dataset.action, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
      const answer = await res.json().catch(() => ({}));
      if (!res.ok) throw new Error(answer.error || answer.message || "The payment did not go through.");
      result.className = "ok";
      result.textContent = answer.message;
      form.hidden = true;
    } catch (err) {
      result.className = "error";
      result.textContent = err.message;
      submit.disabled = false;
    }
  });
})();
