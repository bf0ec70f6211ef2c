import { useState } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Check, Copy, Link2, Mail, Pencil, Plus, Trash2 } from "lucide-react";
import { useCalendarConnected } from "../../api/integrations";
import { BOOKING_SITE, SCHEDULING_EMAIL } from "../../api/origin";
import { Button, EmptyState, ErrorState, IconButton, PageHeader, Skeleton } from "../../components";
import { COPIED_MS } from "../../lib/clipboard";
import { appStore } from "../../stores/appStore";
import { BookingCards } from "./BookingCards";
import { BookingTypeEditor } from "./BookingTypeEditor";
import { CONFERENCING_LABELS } from "./booking";
import { useBookingTypes, useBookingWrites } from "./useBookingTypes";
import "./scheduling.css";
import "../../i18n/chunkTexts/scheduling";

// A copy that says so for two seconds, or says it failed.
function useMarkedCopy() {
  const [marked, setMarked] = useState<string | null>(null);
  const copy = async (key: string, text: string, done: string, failed: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      toast.error(failed);
      return;
    }
    setMarked(key);
    toast.success(done);
    setTimeout(() => setMarked((m) => (m === key ? null : m)), COPIED_MS);
  };
  return { marked, copy };
}

export default function DesktopSchedulingScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const calendar = useCalendarConnected();
  const { query, cards } = useBookingTypes();
  const { remove } = useBookingWrites();
  const { marked, copy } = useMarkedCopy();
  const [selected, setSelected] = useState<string | null>(null);
  const [editor, setEditor] = useState<{ mode: "create" | "edit"; id?: string } | null>(null);

  // Settings takes its group and tab from the store, not from the address.
  const openConnections = () => {
    navigate("/settings");
    appStore.setActivePanel("settings");
    appStore.setSettingsNavTab("profile", "connections");
  };
  if (calendar.failed) {
    return (
      <div className="scheduling-screen" data-screen="nav.scheduling">
        <PageHeader title={t("scheduling.title")} description={t("scheduling.subtitle")} />
        <ErrorState title={t("scheduling.loadFailed")} onRetry={calendar.retry} retrying={calendar.retrying} />
      </div>
    );
  }
  if (!calendar.loading && !calendar.connected) {
    return (
      <div className="scheduling-screen" data-screen="nav.scheduling">
        <PageHeader title={t("scheduling.title")} description={t("scheduling.subtitle")} />
        <EmptyState
          icon={<Link2 />}
          title={t("scheduling.connectAlert")}
          action={
            <Button variant="primary" onClick={openConnections}>
              {t("scheduling.connect")}
            </Button>
          }
        />
      </div>
    );
  }

  const current = selected ?? cards?.[0]?.id ?? null;
  let list;
  if (cards === undefined && query.isError) list = <ErrorState title={t("scheduling.loadFailed")} onRetry={() => void query.refetch()} retrying={query.isFetching} />;
  else if (cards === undefined)
    list = (
      <ul className="booking-cards" aria-busy="true" aria-label={t("common.loading")}>
        {[0, 1, 2].map((i) => (
          <li key={i} className="booking-card">
            <Skeleton lines={3} />
          </li>
        ))}
      </ul>
    );
  else if (cards.length === 0) list = <EmptyState title={t("scheduling.noTypesTitle")} description={t("scheduling.noTypesBody")} />;
  else
    list = (
      <BookingCards
        cards={cards}
        label={t("scheduling.bookingTypes")}
        renderCard={(c) => (
          <div key={c.id} className="booking-card" aria-current={c.id === current} data-booking-type={c.id}>
            <div className="booking-card-head">
              <span className="booking-dot" data-active={c.isActive} role="img" aria-label={c.isActive ? t("scheduling.active") : t("scheduling.inactive")} />
              <button type="button" className="booking-card-name" onClick={() => setSelected(c.id)}>
                {c.name}
              </button>
            </div>
            <span className="booking-meta">
              {t("scheduling.minutesShort", { count: c.defaultDuration })} · {CONFERENCING_LABELS[c.videoconferencing] ?? c.videoconferencing}
            </span>
            <div className="booking-actions">
              <IconButton label={t("scheduling.edit", { name: c.name })} icon={<Pencil />} size="sm" onClick={() => setEditor({ mode: "edit", id: c.id })} />
              <IconButton
                label={t("scheduling.copyLink", { name: c.name })}
                icon={marked === `link:${c.id}` ? <Check /> : <Copy />}
                size="sm"
                onClick={() => void copy(`link:${c.id}`, `${BOOKING_SITE}/${c.bookingLink}`, t("scheduling.linkCopied"), t("scheduling.linkCopyFailed"))}
              />
              <IconButton label={t("scheduling.delete", { name: c.name })} icon={<Trash2 />} size="sm" busy={remove.isPending && remove.variables === c.id} onClick={() => remove.mutate(c.id)} />
            </div>
          </div>
        )}
      />
    );

  return (
    <div className="scheduling-screen" data-screen="nav.scheduling">
      <section className="scheduling-banner" aria-label={t("scheduling.autoSchedulerTitle")}>
        <div>
          <h2 className="meeting-card-title">{t("scheduling.autoSchedulerTitle")}</h2>
          <p className="booking-meta">{t("scheduling.autoSchedulerBody")}</p>
        </div>
        <Button
          icon={marked === "email" ? <Check /> : <Mail />}
          aria-label={t("scheduling.copyEmail", { email: SCHEDULING_EMAIL })}
          onClick={() => void copy("email", SCHEDULING_EMAIL, t("scheduling.emailCopied"), t("scheduling.emailCopyFailed"))}
        >
          {SCHEDULING_EMAIL}
        </Button>
      </section>
      <PageHeader
        title={t("scheduling.title")}
        description={t("scheduling.subtitle")}
        actions={
          <Button variant="primary" icon={<Plus />} onClick={() => setEditor({ mode: "create" })}>
            {t("scheduling.newBooker")}
          </Button>
        }
      />
      <h2 className="settings-section-title">{t("scheduling.bookingTypes")}</h2>
      {list}
      <BookingTypeEditor mode={editor?.mode ?? "create"} id={editor?.id} open={editor !== null} onOpenChange={(o) => !o && setEditor(null)} />
    </div>
  );
}
