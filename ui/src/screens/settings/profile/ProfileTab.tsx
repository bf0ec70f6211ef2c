// The Profile tab: name, photo and username, filled once both the profile and the settings
// record are in. Each field saves when it is left.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useMe, useUpdateMe } from "../../../api/account";
import { useGatedQuery } from "../../../api/gatedQuery";
import { keys } from "../../../api/keys";
import { uploadProfilePhoto } from "../../../api/profilePhoto";
import { useMeSettings, useUpdateMeSettings } from "../../../api/settings";
import { checkPersonSlugQuery } from "../../../api/titleCheck";
import { Avatar } from "../../../components/Avatar";
import { Button } from "../../../components/Button";
import { ErrorState } from "../../../components/ErrorState";
import { Field } from "../../../components/Field";
import { Skeleton } from "../../../components/Skeleton";
import { TextInput } from "../../../components/TextInput";
import { shell } from "../../../shell";
import { IMAGE_EXTENSIONS, imageType, uploadFileName } from "../uploadFile";
import { needsCheck, shouldSave, usernameNote } from "./username";
import "../../../i18n/chunkTexts/settings";
import { reportAndToast } from "../../../api/toast";

export const USERNAME_PAUSE_MS = 500;
// The product's public web address, before the username in shared links.
const PUBLIC_DOMAIN = "corvane.com";

// The text the availability check asks about: the field's trimmed text once typing has paused.
function usePausedText(text: string): [string, (now: string) => void] {
  const [asked, setAsked] = useState(text.trim());
  useEffect(() => {
    const trimmed = text.trim();
    if (trimmed === asked) return;
    const timer = setTimeout(() => setAsked(trimmed), USERNAME_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [text, asked]);
  return [asked, setAsked];
}

function Photo({ name, picture, personId }: { name: string; picture: string | null | undefined; personId: string | undefined }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const [busy, setBusy] = useState(false);

  const change = async () => {
    setBusy(true);
    try {
      if (!personId) throw new Error("Person ID not available");
      const chosen = await shell().facilities.openDialog({
        title: t("settings.profile.choosePhoto"),
        multiple: false,
        filters: [{ name: t("settings.profile.images"), extensions: [...IMAGE_EXTENSIONS] }],
      });
      const path = chosen?.[0];
      if (!path) return;
      const fileName = uploadFileName(path, "photo");
      const file = await shell().facilities.readFileBlob(path);
      await uploadProfilePhoto(personId, file, fileName, imageType(fileName));
    } catch (error) {
      reportAndToast(error, { source: "profile-change-photo", toastMessage: t("settings.profile.photoFailed") });
    } finally {
      setBusy(false);
      void queries.invalidateQueries({ queryKey: keys.me() });
    }
  };

  return (
    <div className="settings-row settings-photo">
      <Avatar name={name} src={picture} size="lg" />
      <Button busy={busy} onClick={() => void change()}>
        {busy ? t("settings.profile.uploading") : t("settings.profile.changePhoto")}
      </Button>
    </div>
  );
}

function ProfileForm({ initialName, initialSlug, email, picture, personId }: { initialName: string; initialSlug: string; email: string; picture: string | null | undefined; personId: string | undefined }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const updateMe = useUpdateMe();
  const updateSettings = useUpdateMeSettings();
  const [name, setName] = useState(initialName);
  const [slug, setSlug] = useState(initialSlug);
  const savedName = useRef(initialName);
  const savedSlug = useRef(initialSlug);
  // Why the username last left was not kept; typing again clears it.
  const [slugError, setSlugError] = useState<string | null>(null);
  const [asked, setAsked] = usePausedText(slug);
  const checkWanted = needsCheck(asked, savedSlug.current);
  const check = useGatedQuery(checkPersonSlugQuery(asked), checkWanted);

  const note = usernameNote({
    text: slug,
    saved: savedSlug.current,
    pausing: slug.trim() !== asked,
    fetching: check.isFetching,
    busy: check.data?.busy === true ? true : check.data ? false : undefined,
  });

  const saveName = () => {
    const text = name.trim();
    if (text === "") {
      // An emptied field keeps the saved name.
      setName(savedName.current);
      return;
    }
    if (text === savedName.current) return;
    updateMe.mutate(
      { name: text },
      {
        onSuccess: () => {
          savedName.current = text;
          toast.success(t("settings.profile.nameUpdated"));
        },
        onError: (error) => {
          reportAndToast(error, { source: "profile-tab-save-name", toastMessage: t("settings.profile.saveFailed") });
        },
      },
    );
  };

  const saveSlug = async () => {
    const text = slug.trim();
    if (!needsCheck(text, savedSlug.current)) return;
    // Left before the pause ended: ask now, and decide on the answer for exactly this text.
    setAsked(text);
    let answer: { busy?: unknown } | null;
    try {
      answer = await queries.fetchQuery(checkPersonSlugQuery(text));
    } catch {
      answer = null;
    }
    if (answer === null) {
      // Not known to be free, so not saved: the field goes back to the saved name and says why.
      setSlug(savedSlug.current);
      setSlugError(t("settings.profile.usernameCheckFailed"));
      return;
    }
    if (!shouldSave(text, savedSlug.current, answer)) return;
    updateSettings.mutate(
      { slug: text },
      {
        onSuccess: () => {
          savedSlug.current = text;
          toast.success(t("settings.profile.usernameUpdated"));
        },
        onError: (error) => {
          reportAndToast(error, { source: "profile-tab-save-username", toastMessage: t("settings.profile.saveFailed") });
          setSlug(savedSlug.current);
        },
      },
    );
  };

  const usernameHint =
    note === "taken" ? t("settings.profile.usernameTaken") : note === "checking" ? t("settings.profile.checking") : t("settings.profile.usernameHint");

  const usernameError = note === "taken" ? usernameHint : (slugError ?? undefined);

  return (
    <>
      <Photo name={savedName.current || email} picture={picture} personId={personId} />
      <Field label={t("settings.profile.name")}>
        <TextInput value={name} onChange={(e) => setName(e.target.value)} onBlur={saveName} autoComplete="name" />
      </Field>
      <Field label={t("settings.profile.email")} hint={t("settings.profile.emailHint")}>
        <TextInput value={email} readOnly />
      </Field>
      <Field label={t("settings.profile.username")} hint={usernameError ? undefined : usernameHint} error={usernameError}>
        <TextInput value={slug} onChange={(e) => (setSlugError(null), setSlug(e.target.value))} onBlur={() => void saveSlug()} leading={`${PUBLIC_DOMAIN}/`} autoComplete="off" spellCheck={false} />
      </Field>
    </>
  );
}

export default function ProfileTab({ dangerZone }: { dangerZone?: ReactNode }) {
  const { t } = useTranslation();
  const me = useMe();
  const settings = useMeSettings();

  let body: ReactNode;
  if ((me.isError && !me.data) || (settings.isError && !settings.data)) {
    body = (
      <ErrorState
        title={t("settings.loadFailed")}
        retrying={me.isFetching || settings.isFetching}
        onRetry={() => {
          if (me.isError) void me.refetch();
          if (settings.isError) void settings.refetch();
        }}
      />
    );
  } else if (!me.data || !settings.data) {
    body = (
      <div role="status" aria-label={t("common.loading")}>
        <Skeleton lines={4} />
      </div>
    );
  } else {
    body = (
      <ProfileForm
        initialName={me.data.name ?? ""}
        initialSlug={typeof settings.data.slug === "string" ? settings.data.slug : ""}
        email={me.data.emailId ?? ""}
        picture={me.data.picture}
        personId={me.data.personId}
      />
    );
  }

  return (
    <section className="settings-tab" data-tab="profile">
      <header className="settings-tab-head">
        <h2>{t("settings.profile.title")}</h2>
        <p>{t("settings.profile.subtitle")}</p>
      </header>
      {body}
      {dangerZone}
    </section>
  );
}
