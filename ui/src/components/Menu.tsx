// Menus from a button and from a right-click, with keyboard navigation.
import * as ContextMenuPrimitive from "@radix-ui/react-context-menu";
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import type { ReactElement, ReactNode } from "react";

export interface MenuItem {
  label: string;
  onSelect: () => void;
  disabled?: boolean;
  danger?: boolean;
}

export function Menu({ trigger, items, label }: { trigger: ReactElement; items: MenuItem[]; label: string }) {
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger asChild>{trigger}</DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" aria-label={label} align="end" sideOffset={6}>
          {items.map((i) => (
            <DropdownMenu.Item key={i.label} className={`menu-item ${i.danger ? "danger" : ""}`} disabled={i.disabled} onSelect={i.onSelect}>
              {i.label}
            </DropdownMenu.Item>
          ))}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

/** Right-clicking `children` opens the menu; the element itself is marked for the native-menu guard. */
export function ContextMenu({ children, items, label }: { children: ReactNode; items: MenuItem[]; label: string }) {
  return (
    <ContextMenuPrimitive.Root modal={false}>
      <ContextMenuPrimitive.Trigger asChild>
        <div className="context-target">{children}</div>
      </ContextMenuPrimitive.Trigger>
      <ContextMenuPrimitive.Portal>
        <ContextMenuPrimitive.Content className="menu" aria-label={label}>
          {items.map((i) => (
            <ContextMenuPrimitive.Item key={i.label} className={`menu-item ${i.danger ? "danger" : ""}`} disabled={i.disabled} onSelect={i.onSelect}>
              {i.label}
            </ContextMenuPrimitive.Item>
          ))}
        </ContextMenuPrimitive.Content>
      </ContextMenuPrimitive.Portal>
    </ContextMenuPrimitive.Root>
  );
}
