export { invoke, listen, hasHost, windowLabel, type HostBridge, type Unlisten } from "./bridge";
export * from "./shell";
