import { useState } from "react";
import { Controller } from "react-hook-form";
import { useTranslation } from "react-i18next";
import { z } from "../../lib/zod";
import { useGatedQuery } from "../../api/gatedQuery";
import { checkOrgTitleQuery } from "../../api/titleCheck";
import { userErrorText } from "../../api/userErrorText";
import { Button } from "../../components/Button";
import { Field } from "../../components/Field";
import { useZodForm } from "../../components/form";
import { Select } from "../../components/Select";
import { TextInput } from "../../components/TextInput";
import type { TextKey } from "../../i18n";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { useWorkspaceCreation } from "./useWorkspaceCreation";
import { domainError, NAME_CHECK_PAUSE_MS, SITE_PREFIXES, submitDisabled, submitOutcome, type DomainError, type SitePrefix } from "./workspaceRules";
import "./onboarding.css";
import "../../i18n/chunkTexts/setup";

const schema = z.object({ name: z.string(), domain: z.string(), prefix: z.enum(SITE_PREFIXES) });

const DOMAIN_TEXT: Record<DomainError | "domainRequired", TextKey> = {
  prefix: "setup.workspace.domainPrefix",
  invalid: "setup.workspace.domainInvalid",
  domainRequired: "setup.workspace.domainRequired",
};

const norm = (s: string) => s.trim().toLowerCase();

export default function WorkspaceScreen() {
  const { t } = useTranslation();
  const form = useZodForm(schema, { defaultValues: { name: "", domain: "", prefix: SITE_PREFIXES[0] } });
  const name = form.watch("name");
  const domain = form.watch("domain");
  const prefix = form.watch("prefix") as SitePrefix;
  const { mutation, ownTitle } = useWorkspaceCreation();

  const trimmed = name.trim();
  const settled = useDebouncedValue(trimmed, NAME_CHECK_PAUSE_MS);
  const check = useGatedQuery(checkOrgTitleQuery(settled), settled !== "");
  const checking = trimmed !== "" && (trimmed !== settled || check.isFetching);
  const own = ownTitle !== null && norm(ownTitle) === norm(trimmed);
  const taken = !checking && trimmed !== "" && check.data?.busy === true && !own;

  // Errors a submit showed; typing in the field clears its own.
  const [nameRequired, setNameRequired] = useState(false);
  const [domainRequired, setDomainRequired] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const live = domainError(domain, prefix);
  const domainText = live ? t(DOMAIN_TEXT[live]) : domainRequired ? t(DOMAIN_TEXT.domainRequired) : failure;
  const state = { name, domain, prefix, creating: mutation.isPending, checking, taken };

  const submit = form.handleSubmit(() => {
    const outcome = submitOutcome(state);
    if (outcome.kind === "wait") return;
    if (outcome.kind === "error") {
      if (outcome.field === "name") setNameRequired(true);
      else if (outcome.error === "domainRequired") setDomainRequired(true);
      // A prefix or validity error is on screen already.
      return;
    }
    setFailure(null);
    mutation.mutate(
      { name: outcome.name, site: outcome.site },
      { onError: (error) => setFailure(userErrorText(error, t("setup.workspace.failed"))) },
    );
  });

  const nameError = nameRequired ? t("setup.workspace.nameRequired") : taken ? t("setup.workspace.nameTaken") : undefined;
  return (
    <section className="onboarding-page" data-screen="setup.workspace">
      <header>
        <p className="onboarding-kicker">{t("setup.workspace.step")}</p>
        <h1 className="onboarding-title">{t("setup.workspace.title")}</h1>
      </header>
      <form className="onboarding-card" onSubmit={(e) => void submit(e)} noValidate aria-labelledby="workspace-form-title">
        <div>
          <h2 className="onboarding-card-title" id="workspace-form-title">
            {t("setup.workspace.formTitle")}
          </h2>
          <p className="onboarding-card-text">{t("setup.workspace.formText")}</p>
        </div>
        <Field label={t("setup.workspace.nameLabel")} error={nameError} hint={checking ? t("setup.workspace.checking") : undefined}>
          <TextInput
            placeholder={t("setup.workspace.namePlaceholder")}
            autoComplete="organization"
            {...form.register("name", { onChange: () => setNameRequired(false) })}
          />
        </Field>
        <div className="onboarding-site" role="group" aria-label={t("setup.workspace.siteLabel")}>
          <Field label={t("setup.workspace.prefixLabel")}>
            <Controller
              control={form.control}
              name="prefix"
              render={({ field }) => (
                <Select value={field.value} onValueChange={field.onChange} onBlur={field.onBlur} options={SITE_PREFIXES.map((p) => ({ value: p, label: p }))} />
              )}
            />
          </Field>
          <Field label={t("setup.workspace.domainLabel")} error={domainText ?? undefined} hint={domainText ? undefined : t("setup.workspace.domainHint")}>
            <TextInput
              placeholder={t("setup.workspace.domainPlaceholder")}
              inputMode="url"
              autoComplete="url"
              spellCheck={false}
              {...form.register("domain", {
                onChange: () => {
                  setDomainRequired(false);
                  setFailure(null);
                },
              })}
            />
          </Field>
        </div>
        <div className="onboarding-actions">
          <Button type="submit" variant="primary" busy={mutation.isPending} disabled={submitDisabled(state)}>
            {mutation.isPending ? t("setup.workspace.creating") : t("setup.workspace.create")}
          </Button>
        </div>
      </form>
    </section>
  );
}
