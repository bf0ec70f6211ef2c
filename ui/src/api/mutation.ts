// One way for a screen to change cloud data: the call, the queries it makes stale, and what the
// user is told. A failure is reported once and shown with the server's words when it sent any.

import { useMutation, useQueryClient, type MutationKey, type QueryKey } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../i18n";
import { invalidateKey } from "./query";
import { reportAndToast } from "./toast";

export interface CloudMutation<V, R> {
  fn: (variables: V) => Promise<R>;
  // The report's source tag.
  source: string;
  key?: MutationKey;
  // Made stale after a success, each with every query it begins.
  invalidates?: readonly QueryKey[] | ((result: R, variables: V) => readonly QueryKey[]);
  // Toast texts: none on success unless given; on failure the server's words, else this, else
  // the common "Something went wrong" text.
  success?: TextKey;
  error?: TextKey;
}

export function useCloudMutation<V = void, R = unknown>(m: CloudMutation<V, R>) {
  const queries = useQueryClient();
  const { t } = useTranslation();
  return useMutation<R, unknown, V>({
    mutationKey: m.key,
    mutationFn: m.fn,
    onSuccess: async (result, variables) => {
      const stale = typeof m.invalidates === "function" ? m.invalidates(result, variables) : (m.invalidates ?? []);
      await Promise.all(stale.map((key) => invalidateKey(queries, key)));
      if (m.success) toast.success(t(m.success));
    },
    onError: (error) => reportAndToast(error, { source: m.source, toastMessage: t(m.error ?? "common.somethingWrong") }),
  });
}
