// The project's deal stages: add, reorder (drag or keyboard), remove with a confirmation, the
// last one kept. Every change writes the whole pipeline into the profile's last project, one
// save after another, each from the latest list, so a quick second change never undoes the first.

import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent, type UniqueIdentifier } from "@dnd-kit/core";
import { arrayMove, SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { GripVertical, Plus, Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useMe, useUpdateMe, type Me } from "../../api/account";
import { useCrmRights } from "../../api/permissions";
import { pipelineOf, pipelineSettings } from "../../api/dealRecords";
import { Button, ConfirmDialog, IconButton, TextInput } from "../../components";
import "./crmSettings.css";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const stageName = (id: UniqueIdentifier) => String(id).replace(/^stage:/, "");

function Stage({ id, name, onRemove, removable, editable }: { id: string; name: string; onRemove(): void; removable: boolean; editable: boolean }) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id, disabled: !editable });
  return (
    <li ref={setNodeRef} className="crm-settings-stage" style={{ transform: transform ? `translate3d(0, ${transform.y}px, 0)` : undefined, transition }}>
      <IconButton label={t("crm.deals.dragStage")} icon={<GripVertical />} size="sm" disabled={!editable} {...attributes} {...listeners} />
      <span>{name}</span>
      <IconButton label={t("crm.deals.removeStage")} icon={<Trash2 />} size="sm" variant="ghost" disabled={!editable || !removable} onClick={onRemove} />
    </li>
  );
}

export function StagesTab() {
  const { t } = useTranslation();
  const me = useMe();
  const update = useUpdateMe();
  const { canEditProject } = useCrmRights();
  const names = pipelineOf(me.data?.config?.lastProject).map((s) => s.name);
  const [adding, setAdding] = useState(false);
  const [draft, setDraft] = useState("");
  const [removing, setRemoving] = useState<number | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }), useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }));
  // The latest list asked for, and the saves queued behind each other.
  const latest = useRef<string[] | null>(null);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const pending = useRef(0);

  const save = (next: string[]) => {
    latest.current = next;
    pending.current++;
    const run = queue.current.then(async () => {
      const me = latestProfile();
      const project = me?.config?.lastProject;
      if (!me || !project) throw new Error("no project");
      const stages = pipelineSettings(latest.current ?? next);
      await update.mutateAsync({ config: { ...me.config, lastProject: { ...project, dealPipelineSettings: stages } } as Me["config"] });
    });
    queue.current = run
      .catch(() => toast.error(t("crm.deals.saveFailed")))
      .finally(() => {
        if (--pending.current === 0) latest.current = null;
      });
    return run;
  };
  const meRef = useRef(me.data);
  meRef.current = me.data;
  const latestProfile = () => meRef.current;

  const current = () => latest.current ?? names;
  const add = () => {
    const name = draft.trim();
    setAdding(false);
    setDraft("");
    if (name) void save([...current(), name]).catch(() => undefined);
  };
  const end = (e: DragEndEvent) => {
    const list = current();
    const from = list.indexOf(String(e.active.id).replace(/^stage:/, ""));
    const to = e.over ? list.indexOf(String(e.over.id).replace(/^stage:/, "")) : -1;
    if (from >= 0 && to >= 0 && from !== to) void save(arrayMove(list, from, to)).catch(() => undefined);
  };
  const shown = latest.current && update.isPending ? latest.current : names;
  // What a screen reader hears while a stage moves: its name and place, never the sortable's ids.
  const placeOf = (id: UniqueIdentifier) => ({ position: shown.indexOf(stageName(id)) + 1, count: shown.length });
  return (
    <section className="crm-settings" data-tab="stages">
      <h2>{t("crm.deals.stagesHeading", { entity: t("crm.deals.stagesEntity").toLocaleUpperCase() })}</h2>
      {!canEditProject && <p className="kit-muted">{t("crm.deals.readOnly")}</p>}
      <DndContext
        sensors={sensors}
        collisionDetection={closestCenter}
        onDragEnd={end}
        accessibility={{
          screenReaderInstructions: { draggable: t("crm.deals.stageDragHint") },
          announcements: {
            onDragStart: ({ active }) => t("crm.deals.picked", { name: stageName(active.id) }),
            onDragOver: ({ active, over }) => (over ? t("crm.deals.stageOver", { name: stageName(active.id), ...placeOf(over.id) }) : undefined),
            onDragEnd: ({ active, over }) =>
              over ? t("crm.deals.stageDropped", { name: stageName(active.id), ...placeOf(over.id) }) : t("crm.deals.cancelled", { name: stageName(active.id) }),
            onDragCancel: ({ active }) => t("crm.deals.cancelled", { name: stageName(active.id) }),
          },
        }}
      >
        <SortableContext items={shown.map((n) => `stage:${n}`)} strategy={verticalListSortingStrategy}>
          <ol className="crm-settings-list">
            {shown.map((name, i) => (
              <Stage key={name} id={`stage:${name}`} name={name} removable={shown.length > 1} editable={canEditProject} onRemove={() => setRemoving(i)} />
            ))}
          </ol>
        </SortableContext>
      </DndContext>
      {adding ? (
        <div className="crm-settings-row">
          <TextInput
            aria-label={t("crm.deals.stageName")}
            placeholder={t("crm.deals.stageName")}
            autoFocus
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") add();
              if (e.key === "Escape") {
                setAdding(false);
                setDraft("");
              }
            }}
          />
          <Button variant="primary" onClick={add}>
            {t("crm.deals.confirmAdd")}
          </Button>
          <Button onClick={() => setAdding(false)}>{t("crm.cancel")}</Button>
        </div>
      ) : (
        <Button icon={<Plus />} disabled={!canEditProject} onClick={() => setAdding(true)}>
          {t("crm.deals.addStage")}
        </Button>
      )}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title={t("crm.deals.removeStage")}
        description={removing !== null ? t("crm.deals.removeConfirm", { name: shown[removing] }) : undefined}
        confirmLabel={t("crm.deals.removeStage")}
        cancelLabel={t("crm.cancel")}
        tone="danger"
        onConfirm={async () => {
          const list = current();
          if (removing === null || list.length <= 1) return;
          await save(list.filter((_, i) => i !== removing));
        }}
      />
    </section>
  );
}
