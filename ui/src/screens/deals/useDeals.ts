// The deals the board shows and the one way a deal changes stage: from the daemon's deals when it
// sent any, else from the cloud; a move shows at once, is sent, and goes back if the cloud refuses.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useMe } from "../../api/account";
import { changeDealStage, dealKeys, dealsQuery } from "../../api/deals";
import { dealFromDaemon, pipelineOf, stageIdOf, type DealSummary } from "../../api/dealRecords";
import { keys, mutationKeys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { useSocketSend } from "../../daemon/SocketSendContext";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import "../../i18n/chunkTexts/crm";

const selectDeals = (s: AppState) => s.deals;

export function usePipeline() {
  const me = useMe();
  return useMemo(() => pipelineOf(me.data?.config?.lastProject), [me.data]);
}

export function useBoardDeals() {
  const scope = useScope();
  const stored = useAppStore(selectDeals);
  const fromDaemon = useMemo(() => stored.map(dealFromDaemon).filter((d): d is DealSummary => d !== null), [stored]);
  const cloud = useQuery(dealsQuery(scope, fromDaemon.length === 0));
  return { deals: fromDaemon.length ? fromDaemon : cloud.data, query: cloud, fromDaemon: fromDaemon.length > 0 };
}

export function useDealMove() {
  const { t } = useTranslation();
  const scope = useScope();
  const queries = useQueryClient();
  const send = useSocketSend();
  const pipeline = usePipeline();
  // Moves on their way, shown over the data until the cloud has answered.
  const [moving, setMoving] = useState<ReadonlyMap<string, string>>(new Map());
  const mutation = useMutation({
    mutationKey: mutationKeys.dealStage(scope.orgName, scope.projectName),
    mutationFn: (v: { deal: DealSummary; stage: string; stageId: string }) => changeDealStage(scope, v.deal.id, v.stageId),
  });
  const move = useCallback(
    async (deal: DealSummary, stage: string) => {
      const stageId = stageIdOf(pipeline, stage);
      if (stage === (deal.stage.trim() || "Unassigned") || !stageId) return;
      setMoving((m) => new Map(m).set(deal.id, stage));
      try {
        await mutation.mutateAsync({ deal, stage, stageId });
        // The cached list takes the new stage before the move is let go, so nothing flickers back.
        queries.setQueryData<DealSummary[]>(keys.deals(scope.orgName, scope.projectName), (list) => list?.map((d) => (d.id === deal.id ? { ...d, stage } : d)));
        track(AnalyticsEvent.DEAL_UPDATED, { dealId: deal.id, fieldsChanged: 1 });
        send({ type: "deal:fetch" });
        await Promise.all(dealKeys(scope, deal.id).map((k) => invalidateKey(queries, k)));
      } catch (error) {
        reportAndToast(error, { source: "deals.move", toastMessage: t("crm.deals.moveFailed") });
      } finally {
        setMoving((m) => {
          const next = new Map(m);
          next.delete(deal.id);
          return next;
        });
      }
    },
    [pipeline, mutation, queries, scope, send, t],
  );
  const shown = useCallback((deals: readonly DealSummary[]) => (moving.size ? deals.map((d) => (moving.has(d.id) ? { ...d, stage: moving.get(d.id)! } : d)) : [...deals]), [moving]);
  return { move, shown };
}
