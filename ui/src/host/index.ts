export { invoke, listen, hasHost, windowLabel, type HostBridge, type Unlisten } from "./bridge";
export * from "./shell";
export { onDragDrop, type DragDropEvent, type DropPosition } from "./dragDrop";
