import { CommandPalette } from "./CommandPalette";

// The shell's place for the palette.
export function CommandPaletteSlot() {
  return (
    <div data-slot="command-palette">
      <CommandPalette />
    </div>
  );
}
