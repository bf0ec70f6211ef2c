// The name a deal screen shows: the reader leaves it empty when the deal has none.

import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import type { DealSummary } from "../../api/dealRecords";
import "../../i18n/chunkTexts/crm";

export function useDealName(): (deal: Pick<DealSummary, "name">) => string {
  const { t } = useTranslation();
  return useCallback((deal) => deal.name || t("crm.deals.untitled"), [t]);
}
