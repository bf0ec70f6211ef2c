import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { keys, mutationKeys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { createMeetingType, deleteMeetingType, meetingTypesQuery, teamsQuery, updateMeetingType } from "../../api/scheduling";
import { requireScope, useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { AnalyticsEvent, track } from "../../lib/reporting/analytics";
import { readMeetingType, toCard } from "./booking";
import "../../i18n/chunkTexts/scheduling";

export function useBookingTypes() {
  const scope = useScope();
  const query = useQuery(meetingTypesQuery(scope));
  const cards = query.data?.map((r) => toCard(readMeetingType(r)));
  return { scope, query, cards };
}

export const useTeams = (enabled: boolean) => {
  const scope = useScope();
  return useQuery({ ...teamsQuery(scope), enabled: enabled && scope.ready });
};

export function useBookingWrites() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const scope = useScope();
  const typesKey = keys.meetings.types(scope.orgName, scope.projectName);
  const create = useMutation({
    mutationKey: mutationKeys.bookingTypeCreate,
    mutationFn: (body: Record<string, unknown>) => createMeetingType(requireScope(scope), body),
    onSuccess: async (created) => {
      track(AnalyticsEvent.MEETING_TYPE_CREATED, { meetingTypeId: String((created as { id?: unknown })?.id ?? "") });
      await invalidateKey(queries, typesKey);
      toast.success(t("scheduling.created"));
    },
    onError: (e) => reportAndToast(e, { source: "scheduling.create", toastMessage: t("scheduling.createFailed") }),
  });
  const update = useMutation({
    mutationKey: mutationKeys.bookingTypeUpdate,
    mutationFn: ({ id, body }: { id: string; body: Record<string, unknown> }) => updateMeetingType(requireScope(scope), id, body),
    onSuccess: async (_r, { id, body }) => {
      track(AnalyticsEvent.MEETING_TYPE_UPDATED, { meetingTypeId: id, fieldsChanged: Object.keys(body).length });
      await Promise.all([invalidateKey(queries, typesKey), invalidateKey(queries, keys.meetings.type(scope.orgName, scope.projectName, id))]);
      toast.success(t("scheduling.updated"));
    },
    onError: (e) => reportAndToast(e, { source: "scheduling.update", toastMessage: t("scheduling.updateFailed") }),
  });
  const remove = useMutation({
    mutationKey: mutationKeys.bookingTypeDelete,
    mutationFn: (id: string) => deleteMeetingType(requireScope(scope), id),
    onSuccess: async (_r, id) => {
      track(AnalyticsEvent.MEETING_TYPE_DELETED, { meetingTypeId: id });
      await invalidateKey(queries, typesKey);
      toast.success(t("scheduling.deleted"));
    },
    onError: (e) => reportAndToast(e, { source: "scheduling.delete", toastMessage: t("scheduling.deleteFailed") }),
  });
  return { create, update, remove };
}
