// Menus from a button and from a right-click, with keyboard navigation.
import * as ContextMenuPrimitive from "@radix-ui/react-context-menu";
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import type { ReactElement, ReactNode } from "react";

export interface MenuItem {
  label: string;
  onSelect: () => void;
  disabled?: boolean;
  danger?: boolean;
  /** Shown as the chosen one of a set of options. */
  checked?: boolean;
}

/** A menu entry that opens its own list beside the menu. */
export interface SubMenu {
  label: string;
  items: MenuEntry[];
  disabled?: boolean;
}

export type MenuEntry = MenuItem | SubMenu;

const isSubMenu = (e: MenuEntry): e is SubMenu => "items" in e;

function DropdownEntry({ entry }: { entry: MenuEntry }) {
  if (isSubMenu(entry)) {
    return (
      <DropdownMenu.Sub>
        <DropdownMenu.SubTrigger className="menu-item menu-sub" disabled={entry.disabled}>
          {entry.label}
        </DropdownMenu.SubTrigger>
        <DropdownMenu.Portal>
          <DropdownMenu.SubContent className="menu" aria-label={entry.label} sideOffset={4}>
            {entry.items.map((i) => (
              <DropdownEntry key={i.label} entry={i} />
            ))}
          </DropdownMenu.SubContent>
        </DropdownMenu.Portal>
      </DropdownMenu.Sub>
    );
  }
  const className = `menu-item ${entry.danger ? "danger" : ""}`;
  if (entry.checked !== undefined) {
    return (
      <DropdownMenu.CheckboxItem className={className} checked={entry.checked} disabled={entry.disabled} onSelect={entry.onSelect}>
        <span className="menu-check" aria-hidden="true">
          {entry.checked ? "✓" : ""}
        </span>
        {entry.label}
      </DropdownMenu.CheckboxItem>
    );
  }
  return (
    <DropdownMenu.Item className={className} disabled={entry.disabled} onSelect={entry.onSelect}>
      {entry.label}
    </DropdownMenu.Item>
  );
}

export function Menu({ trigger, items, label, defaultOpen }: { trigger: ReactElement; items: MenuEntry[]; label: string; defaultOpen?: boolean }) {
  return (
    <DropdownMenu.Root modal={false} defaultOpen={defaultOpen}>
      <DropdownMenu.Trigger asChild>{trigger}</DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" aria-label={label} align="end" sideOffset={6}>
          {items.map((i) => (
            <DropdownEntry key={i.label} entry={i} />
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
