// The project's deal stages: add, reorder (drag or keyboard), remove with a confirmation, the
// last one kept; a name given twice is refused. Every change writes the whole pipeline into the
// profile's last project, one save after another, each from the latest list, so a quick second
// change never undoes the first.

import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent, type UniqueIdentifier } from "@dnd-kit/core";
import { arrayMove, SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { GripVertical, Plus, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useMe } from "../../api/account";
import { useCrmRights } from "../../api/permissions";
import { newStage, pipelineOf, stageNameTaken, type PipelineStage } from "../../api/dealRecords";
import { usePendingPipeline, useSavePipeline } from "../../api/pipeline";
import { Button, ConfirmDialog, Field, IconButton, TextInput } from "../../components";
import "./crmSettings.css";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

// A stage's key is its place (every save numbers the stages in order again), so the list follows
// each stage by its name, counted where an older pipeline holds one name twice: a row, its focus
// and a drag stay with their stage across a save that renumbers the keys.
type Followed = PipelineStage & { follow: string };
function followed(stages: readonly PipelineStage[]): Followed[] {
  const seen = new Map<string, number>();
  return stages.map((stage) => {
    const name = stage.name.trim().toLocaleLowerCase();
    const n = seen.get(name) ?? 0;
    seen.set(name, n + 1);
    return { ...stage, follow: `stage:${n}:${name}` };
  });
}

function Stage({ stage, onRemove, removable, editable }: { stage: Followed; onRemove(): void; removable: boolean; editable: boolean }) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id: stage.follow, disabled: !editable });
  return (
    <li ref={setNodeRef} className="crm-settings-stage" style={{ transform: transform ? `translate3d(0, ${transform.y}px, 0)` : undefined, transition }}>
      <IconButton label={t("crm.deals.dragStage")} icon={<GripVertical />} size="sm" disabled={!editable} {...attributes} {...listeners} />
      <span>{stage.name}</span>
      <IconButton label={t("crm.deals.removeStage")} icon={<Trash2 />} size="sm" variant="ghost" disabled={!editable || !removable} onClick={onRemove} />
    </li>
  );
}

export function StagesTab() {
  const { t } = useTranslation();
  const me = useMe();
  const save = useSavePipeline();
  const { canEditProject } = useCrmRights();
  const saved = useMemo(() => pipelineOf(me.data?.config?.lastProject), [me.data]);
  // Each change starts from the last pipeline asked for, saved or still on its way.
  const pending = usePendingPipeline();
  const shown = useMemo(() => followed(pending ?? saved), [pending, saved]);
  const [adding, setAdding] = useState(false);
  const [draft, setDraft] = useState("");
  const [taken, setTaken] = useState(false);
  const [removing, setRemoving] = useState<string | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }), useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }));

  const write = (next: readonly PipelineStage[]) =>
    save.mutateAsync(next.map(({ id, name }) => ({ id, name }))).catch(() => {
      toast.error(t("crm.deals.saveFailed"));
    });
  const closeAdd = () => {
    setAdding(false);
    setDraft("");
    setTaken(false);
  };
  const add = () => {
    const name = draft.trim();
    if (!name) return closeAdd();
    if (stageNameTaken(shown, name)) return setTaken(true);
    closeAdd();
    void write([...shown, newStage(shown, name)]);
  };
  const end = (e: DragEndEvent) => {
    const from = shown.findIndex((s) => s.follow === e.active.id);
    const to = e.over ? shown.findIndex((s) => s.follow === e.over!.id) : -1;
    if (from >= 0 && to >= 0 && from !== to) void write(arrayMove([...shown], from, to));
  };
  const nameOf = (id: UniqueIdentifier) => shown.find((s) => s.follow === id)?.name ?? "";
  // What a screen reader hears while a stage moves: its name and place, never the sortable's ids.
  const placeOf = (id: UniqueIdentifier) => ({ position: shown.findIndex((s) => s.follow === id) + 1, count: shown.length });
  const removed = shown.find((s) => s.follow === removing);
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
            onDragStart: ({ active }) => t("crm.deals.picked", { name: nameOf(active.id) }),
            onDragOver: ({ active, over }) => (over ? t("crm.deals.stageOver", { name: nameOf(active.id), ...placeOf(over.id) }) : undefined),
            onDragEnd: ({ active, over }) =>
              over ? t("crm.deals.stageDropped", { name: nameOf(active.id), ...placeOf(over.id) }) : t("crm.deals.cancelled", { name: nameOf(active.id) }),
            onDragCancel: ({ active }) => t("crm.deals.cancelled", { name: nameOf(active.id) }),
          },
        }}
      >
        <SortableContext items={shown.map((s) => s.follow)} strategy={verticalListSortingStrategy}>
          <ol className="crm-settings-list">
            {shown.map((stage) => (
              <Stage key={stage.follow} stage={stage} removable={shown.length > 1} editable={canEditProject} onRemove={() => setRemoving(stage.follow)} />
            ))}
          </ol>
        </SortableContext>
      </DndContext>
      {adding ? (
        <div className="crm-settings-row">
          <Field label={t("crm.deals.stageName")} labelHidden error={taken ? t("crm.deals.stageNameTaken") : undefined}>
            <TextInput
              placeholder={t("crm.deals.stageName")}
              autoFocus
              value={draft}
              onChange={(e) => {
                setDraft(e.target.value);
                setTaken(false);
              }}
              onKeyDown={(e) => {
                if (e.key === "Enter") add();
                if (e.key === "Escape") closeAdd();
              }}
            />
          </Field>
          <Button variant="primary" onClick={add}>
            {t("crm.deals.confirmAdd")}
          </Button>
          <Button onClick={closeAdd}>{t("crm.cancel")}</Button>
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
        description={removed ? t("crm.deals.removeConfirm", { name: removed.name }) : undefined}
        confirmLabel={t("crm.deals.removeStage")}
        cancelLabel={t("crm.cancel")}
        tone="danger"
        onConfirm={async () => {
          if (!removed || shown.length <= 1) return;
          await write(shown.filter((s) => s.follow !== removed.follow));
        }}
      />
    </section>
  );
}
