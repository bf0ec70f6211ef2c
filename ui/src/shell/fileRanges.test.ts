import { beforeEach, describe, expect, it } from "vitest";
import { pattern, same, ServedFile } from "../test/servedFile";
import { createMockShellHost, createShell, FileChangedWhileReading, type MockShellHost, type Shell } from ".";
import { decodeBase64, MAX_RANGE_BYTES } from "./fileRanges";

const PATH = "/logs/rec.wav";
const MiB = 1024 * 1024;
const bytesOf = async (blob: Blob) => new Uint8Array(await blob.arrayBuffer());

describe("reading a file in ranges", () => {
  let host: MockShellHost;
  let main: Shell;
  beforeEach(() => {
    host = createMockShellHost();
    main = createShell(host.window("main"));
  });
  const offsets = () => host.calls.map((c) => c.args.offset);

  it.each([
    // size, range length, offsets asked for
    [0, 4, [0]],
    [1, 4, [0]],
    [8, 4, [0, 4]],
    [9, 4, [0, 4, 8]],
    [10, 1, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    [10, 100, [0]],
  ])("assembles %i bytes from ranges of %i, asking at %j", async (size, rangeBytes, asked) => {
    const file = new ServedFile(PATH, pattern(size)).serve(host);
    const blob = await main.facilities.readFileBlob(PATH, { rangeBytes, type: "audio/wav" });
    expect(await bytesOf(blob)).toEqual(file.bytes);
    expect(blob.type).toBe("audio/wav");
    expect(offsets()).toEqual(asked);
    expect(host.calls.every((c) => c.args.length === rangeBytes && c.cmd === "plugin:fs|read_file_range")).toBe(true);
  });

  // Megabytes of base64 through Node's atob take seconds on a busy machine, hence the bound.
  it("reads a file larger than the default range with every byte intact", { timeout: 60_000 }, async () => {
    const file = new ServedFile(PATH, pattern(4 * MiB + 3)).serve(host);
    const blob = await main.facilities.readFileBlob(PATH);
    expect(offsets()).toEqual([0, 4 * MiB]);
    expect(same(await bytesOf(blob), file.bytes)).toBe(true);
  });

  it.each([
    ["grows", (f: ServedFile) => f.replace(pattern(14))],
    ["shrinks", (f: ServedFile) => f.replace(pattern(6))],
    ["is replaced by one of the same size", (f: ServedFile) => f.replace(pattern(10).reverse())],
  ])("refuses a file that %s between two ranges", async (_, change) => {
    const file = new ServedFile(PATH, pattern(10)).serve(host);
    file.beforeRead = (reads) => reads === 1 && change(file);
    await expect(main.facilities.readFileBlob(PATH, { rangeBytes: 4 })).rejects.toBeInstanceOf(FileChangedWhileReading);
  });

  it("refuses a range shorter than the size it reports", async () => {
    host.handle("plugin:fs|read_file_range", () => ({ data: Buffer.from([1, 2]).toString("base64"), size: 10, stamp: "s" }));
    await expect(main.facilities.readFileBlob(PATH, { rangeBytes: 4 })).rejects.toBeInstanceOf(FileChangedWhileReading);
  });

  it("passes the shell's refusal on unchanged", async () => {
    new ServedFile(PATH, pattern(3)).serve(host);
    await expect(main.facilities.readFileBlob("/etc/passwd")).rejects.toBe("forbidden path: /etc/passwd");
  });

  it("stops between ranges when its signal aborts", async () => {
    const file = new ServedFile(PATH, pattern(12)).serve(host);
    const controller = new AbortController();
    file.beforeRead = () => controller.abort();
    await expect(main.facilities.readFileBlob(PATH, { rangeBytes: 4, signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
    expect(offsets()).toEqual([0]);
  });

  it.each([0, 1.5, MAX_RANGE_BYTES + 1])("asks nothing with a range length of %s", async (rangeBytes) => {
    await expect(main.facilities.readFileBlob(PATH, { rangeBytes })).rejects.toBeInstanceOf(RangeError);
    expect(host.calls).toEqual([]);
  });

  it("decodes base64 of every byte value", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(decodeBase64(Buffer.from(all).toString("base64"))).toEqual(all);
    expect(decodeBase64("")).toEqual(new Uint8Array());
  });
});
