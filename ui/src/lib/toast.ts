// The window's toast as a hook, so that any layer can show one; the shell's ToastHost provides it.
import { createContext, useContext } from "react";

export type ToastTone = "info" | "error" | "success";
export type ShowToast = (text: string, tone?: ToastTone) => void;

export const ToastContext = createContext<ShowToast>(() => {});

export const useToast = (): ShowToast => useContext(ToastContext);
