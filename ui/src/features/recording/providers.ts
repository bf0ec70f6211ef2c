// The recognition providers the cloud offers, their languages, and what each is told.

export const PROVIDERS = ["deepgram", "speechmatics", "assemblyai", "soniox"] as const;
export type Provider = (typeof PROVIDERS)[number];

export const PROVIDER_LABELS: Record<Provider, string> = {
  deepgram: "Deepgram",
  speechmatics: "Speechmatics",
  assemblyai: "AssemblyAI",
  soniox: "Soniox",
};

export const MODEL = "nova-3";

// In display order; "multi" is shown as Auto-detect.
export const ALL_LANGUAGES = [
  "multi", "en", "es", "fr", "de", "pt", "it", "nl", "ja", "hi", "ru", "zh", "ko", "tr", "ar", "id", "pl",
  "sv", "da", "no", "fi", "he", "th", "vi", "uk", "el", "cs", "hu", "ro", "sk", "bg", "ca", "et", "lv", "lt",
  "sl", "hr", "bs", "sr", "mk", "ms", "tl", "fa", "ur", "bn", "gu", "kn", "mr", "ta", "te", "be",
] as const;

const SPEECHMATICS_MISSING = new Set(["multi", "bs", "sr", "mk", "gu", "kn", "te"]);
const SPEECHMATICS = ALL_LANGUAGES.filter((l) => !SPEECHMATICS_MISSING.has(l));

export const STREAMING_LANGUAGES: Record<Provider, readonly string[]> = {
  deepgram: ALL_LANGUAGES,
  speechmatics: SPEECHMATICS,
  assemblyai: ["multi", "en", "es", "de", "fr", "pt", "it", "tr", "nl", "sv", "no", "da", "fi", "hi", "vi", "ar", "he", "ja", "zh"],
  soniox: ALL_LANGUAGES,
};

export const BATCH_LANGUAGES: Record<Provider, readonly string[]> = {
  deepgram: ALL_LANGUAGES,
  speechmatics: ["multi", ...SPEECHMATICS],
  assemblyai: ALL_LANGUAGES,
  soniox: ALL_LANGUAGES,
};

export const isProvider = (v: unknown): v is Provider => PROVIDERS.includes(v as Provider);

// The language to keep after choosing a provider: the current one when it offers it, else
// English when it offers that, else its first.
export function languageForProvider(provider: Provider, language: string): string {
  const offered = STREAMING_LANGUAGES[provider];
  if (offered.includes(language)) return language;
  return offered.includes("en") ? "en" : offered[0]!;
}

// The provider's own settings as compact JSON, members in the order the service documents them.
export function providerConfigText(provider: Provider, language: string): string | null {
  switch (provider) {
    case "speechmatics":
      return JSON.stringify({
        investigation: { audio_filter_mode: "disabled" },
        transcription_config: {
          max_delay: 4,
          max_delay_mode: "flexible",
          conversation_config: { end_of_utterance_silence_trigger: 0.7 },
          ...(language === "en" ? { output_locale: "en-US" } : {}),
          transcript_filtering_config: { remove_disfluencies: true },
          audio_filtering_config: {},
          speaker_diarization_config: { speaker_sensitivity: 0.5, prefer_current_speaker: false },
        },
        audio_events_config: { types: ["laughter"] },
        audio_format: { sample_rate: 16000 },
      });
    case "deepgram":
      return JSON.stringify({
        url_params: {
          interim_results: true,
          endpointing: 500,
          utterance_end_ms: 1000,
          vad_events: true,
          punctuate: true,
          smart_format: true,
          numerals: true,
          paragraphs: true,
        },
      });
    case "assemblyai":
      return JSON.stringify({ url_params: { mode: "max_accuracy" } });
    case "soniox":
      return null;
  }
}

// Only one provider is told which model to use.
export const modelOverride = (provider: Provider): string | null => (provider === "deepgram" ? MODEL : null);
