// Holds of the service's test control: the requests a rule matches wait at a named gate until
// the test releases them, so a test keeps the program at a known point for as long as it needs
// to look and act, however fast or slow the machine is.
import { waitFor } from './desktop.mjs';

export class Hold {
  // `request(method, path, body)` talks JSON to the service's test control; `rule` is a fault
  // rule ({ method, path, skip, times, … }) whose requests the hold keeps.
  static async open(request, name, rule) {
    await request('POST', '/__test/faults', { ...rule, hold: name });
    return new Hold(request, name);
  }

  constructor(request, name) {
    this.request = request;
    this.name = name;
  }

  async held() {
    return (await this.request('GET', `/__test/holds/${encodeURIComponent(this.name)}`)).held;
  }

  // Resolves once `count` requests wait at the gate; they stay there, so nothing can slip past.
  reached(what, timeoutMs, count = 1) {
    return waitFor(async () => (await this.held()) >= count, `${what} (${count} request(s) held at "${this.name}")`, timeoutMs);
  }

  // Lets the held requests go, and those that come later pass: how many went.
  async release() {
    return (await this.request('POST', `/__test/holds/${encodeURIComponent(this.name)}/release`)).released;
  }
}
