// The deals the board shows and the one way a deal changes stage: from the daemon's deals when it
// sent any, else from the cloud; a move shows at once, is sent after the moves before it, and goes
// back if the cloud refuses.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useReducer, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useMe } from "../../api/account";
import { changeDealStage, dealKeys, dealsQuery } from "../../api/deals";
import { dealFromDaemon, pipelineOf, stageIdOf, type DealSummary } from "../../api/dealRecords";
import { keys, mutationKeys, writeScopes } from "../../api/keys";
import { useOrderedWrite } from "../../api/orderedWrite";
import { invalidateKey } from "../../api/query";
import { useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { useSocketSend } from "../../daemon/SocketSendContext";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { dealMovesStep, withMoves, type DealMoves } from "./dealMoves";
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

// `list` is the list that feeds the caller (the board's or the deal's own record): once it is
// replaced, moves the cloud has taken give way to it.
export function useDealMove(list: unknown) {
  const { t } = useTranslation();
  const scope = useScope();
  const queries = useQueryClient();
  const send = useSocketSend();
  const pipeline = usePipeline();
  const [moves, dispatch] = useReducer(dealMovesStep, new Map() as DealMoves);
  const lastList = useRef(list);
  useEffect(() => {
    if (lastList.current === list) return;
    lastList.current = list;
    dispatch({ type: "listReplaced" });
  }, [list]);
  // One scope for the board's moves: a deal's second move is sent once its first has settled, so
  // the cloud takes them in the order they were made.
  const mutation = useOrderedWrite<{ dealId: string; stageId: string }>({
    mutationKey: mutationKeys.dealStage(scope.orgName, scope.projectName),
    scope: writeScopes.dealStage(scope.orgName, scope.projectName),
    write: (v) => changeDealStage(scope, v.dealId, v.stageId),
  });
  const move = useCallback(
    async (deal: DealSummary, stage: string) => {
      const stageId = stageIdOf(pipeline, stage);
      if (stage === (deal.stage.trim() || "Unassigned") || !stageId) return;
      dispatch({ type: "sent", dealId: deal.id, stage });
      try {
        await mutation.mutateAsync({ dealId: deal.id, stageId });
        queries.setQueryData<DealSummary[]>(keys.deals(scope.orgName, scope.projectName), (list) => list?.map((d) => (d.id === deal.id ? { ...d, stage } : d)));
        dispatch({ type: "taken", dealId: deal.id, stage });
        track(AnalyticsEvent.DEAL_UPDATED, { dealId: deal.id, fieldsChanged: 1 });
        send({ type: "deal:fetch" });
        await Promise.all(dealKeys(scope, deal.id).map((k) => invalidateKey(queries, k)));
      } catch (error) {
        dispatch({ type: "refused", dealId: deal.id });
        reportAndToast(error, { source: "deals.move", toastMessage: t("crm.deals.moveFailed") });
      }
    },
    [pipeline, mutation, queries, scope, send, t],
  );
  const shown = useCallback((deals: readonly DealSummary[]) => withMoves(deals, moves), [moves]);
  return { move, shown };
}
