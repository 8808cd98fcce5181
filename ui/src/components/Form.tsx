// Form fields with their validation message, and refusals of the service put on the field they concern.
import { useId, type InputHTMLAttributes, type ReactNode } from "react";
import { ApiError, serviceMessage } from "../service/errors";

export type FieldErrors<F extends string> = Partial<Record<F, string>>;

/** Which field a refusal concerns: by the answer's `code`, or by words in its message. */
export interface ErrorRule<F extends string> {
  field: F;
  code?: string;
  match?: RegExp;
}

/** Puts a failure on its field when a rule claims it; otherwise it is the form's message. */
export function mapServiceError<F extends string>(
  error: unknown,
  rules: readonly ErrorRule<F>[],
  fallback: string,
): { fields: FieldErrors<F>; form: string | null } {
  const message = serviceMessage(error) ?? fallback;
  const code = error instanceof ApiError ? error.code : undefined;
  const rule = rules.find((r) => (r.code !== undefined && r.code === code) || (r.match?.test(message) ?? false));
  if (!rule) return { fields: {}, form: message };
  return { fields: { [rule.field]: message } as FieldErrors<F>, form: null };
}

export interface FieldControlProps {
  id: string;
  "aria-invalid": boolean;
  "aria-describedby"?: string;
}

/** A label, a control and its hint or error, wired together for assistive technology. */
export function Field({
  label,
  error,
  hint,
  children,
}: {
  label: string;
  error?: string | null;
  hint?: string;
  children: (control: FieldControlProps) => ReactNode;
}) {
  const id = useId();
  const noteId = `${id}-note`;
  const note = error ?? hint;
  return (
    <div className={`field ${error ? "invalid" : ""}`}>
      <label htmlFor={id}>{label}</label>
      {children({ id, "aria-invalid": Boolean(error), ...(note ? { "aria-describedby": noteId } : {}) })}
      {note && (
        <span id={noteId} className={error ? "field-error" : "muted small"} role={error ? "alert" : undefined}>
          {note}
        </span>
      )}
    </div>
  );
}

export function TextField({
  label,
  error,
  hint,
  value,
  onChange,
  ...rest
}: {
  label: string;
  error?: string | null;
  hint?: string;
  value: string;
  onChange: (value: string) => void;
} & Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "id">) {
  return (
    <Field label={label} error={error} hint={hint}>
      {(control) => <input {...rest} {...control} value={value} onChange={(e) => onChange(e.target.value)} />}
    </Field>
  );
}
