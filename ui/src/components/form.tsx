// Forms: react-hook-form with a zod schema whose messages are text keys, and a FormField that
// shows a field's message, translated, in a kit Field.
//
//   const schema = z.object({ email: z.string().trim().min(1, textKey("signIn.emailRequired")) });
//   const form = useZodForm(schema, { defaultValues: { email: "" } });
//   <form onSubmit={form.handleSubmit(send)} noValidate>
//     <FormField control={form.control} name="email" label={t("signIn.emailLabel")}>
//       <TextInput type="email" {...form.register("email")} />
//     </FormField>
//   </form>
//
// Controls that are not native inputs (Select, Switch, Checkbox, RadioGroup) go through
// react-hook-form's Controller inside the FormField.
import { zodResolver } from "@hookform/resolvers/zod";
import type { ReactNode } from "react";
import { get, useForm, useFormState, type Control, type FieldPath, type FieldValues, type UseFormProps } from "react-hook-form";
import { useTranslation } from "react-i18next";
import type { z } from "zod";
import type { TextKey } from "../i18n";
import { Field, type FieldProps } from "./Field";

// A schema message: a text key, checked when the page is type-checked, translated when shown.
export const textKey = (key: TextKey): { error: TextKey } => ({ error: key });

export function useZodForm<S extends z.ZodType<FieldValues, FieldValues>>(schema: S, options?: Omit<UseFormProps<z.input<S>, unknown, z.output<S>>, "resolver">) {
  return useForm<z.input<S>, unknown, z.output<S>>({ ...options, resolver: zodResolver(schema) });
}

export interface FormFieldProps<T extends FieldValues> extends Omit<FieldProps, "error" | "children"> {
  control: Control<T, unknown, FieldValues>;
  name: FieldPath<T>;
  children: ReactNode;
}

export function FormField<T extends FieldValues>({ control, name, ...field }: FormFieldProps<T>) {
  const { t } = useTranslation();
  const { errors } = useFormState({ control, name });
  const message = (get(errors, name) as { message?: unknown } | undefined)?.message;
  // A message that is no text key (a schema that forgot one) is shown as zod wrote it.
  const error = typeof message === "string" && message !== "" ? t(message as TextKey, { defaultValue: message }) : undefined;
  return <Field {...field} error={error} />;
}
