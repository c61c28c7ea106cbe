import { bench, describe } from "vitest";
import { assetContentId } from "./assets";
import { randomBytes } from "./benchBooks.testing";

// Throughput in MB/s is the reported rate (hz) times the buffer size in MB.
const SIZE_MB = 8;
const bytes = randomBytes(SIZE_MB * 1024 * 1024);

describe(`assetContentId of ${SIZE_MB} MB`, () => {
  bench(`assetContentId ${SIZE_MB} MB`, () => {
    assetContentId(bytes);
  }, { time: 2000 });
});
