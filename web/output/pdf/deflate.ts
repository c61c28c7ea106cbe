// Zlib compression of the PDF's streams, giving the very bytes fflate's
// `zlibSync` gives at level 6 (the algorithm is fflate's, MIT licence,
// copyright Arjun Barrett). It is ours so that its working memory is kept
// from stream to stream: fflate takes some 250 KB of fresh buffers and a
// tree of objects per call, which for a big book's pages was most of what the
// PDF worker allocated, and its collector let that pile up. Pages are
// compressed here too: the platform's stream compressor, one per page, added
// some 25 MB to the peak memory of a 500-page export, for little time saved.

const u8 = Uint8Array;
const u16 = Uint16Array;
const i32 = Int32Array;

// Extra bits of the length and distance codes; the order of the code-length code lengths.
const LENGTH_EXTRA = new u8([0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0]);
const DISTANCE_EXTRA = new u8([0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 0, 0]);
const CODE_LENGTH_ORDER = new u8([16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]);

/** For each length (or distance), its code and extra bits as (extra << 5) | code. */
function reverseBases(extra: Uint8Array, start: number): Int32Array {
  const base = new u16(31);
  for (let i = 0; i < 31; ++i) base[i] = start += 1 << extra[i - 1]!;
  const r = new i32(base[30]!);
  for (let i = 1; i < 30; ++i) for (let j = base[i]!; j < base[i + 1]!; ++j) r[j] = ((j - base[i]!) << 5) | i;
  return r;
}
const REV_LENGTH = reverseBases(LENGTH_EXTRA, 2);
REV_LENGTH[258] = 28;
const REV_DISTANCE = reverseBases(DISTANCE_EXTRA, 0);

// Bit reversal of 15-bit numbers.
const REVERSED = new u16(32768);
for (let i = 0; i < 32768; ++i) {
  let x = ((i & 0xaaaa) >> 1) | ((i & 0x5555) << 1);
  x = ((x & 0xcccc) >> 2) | ((x & 0x3333) << 2);
  x = ((x & 0xf0f0) >> 4) | ((x & 0x0f0f) << 4);
  REVERSED[i] = (((x & 0xff00) >> 8) | ((x & 0x00ff) << 8)) >> 1;
}

/** The codes of a table of code lengths (`count` of them, at most `maxBits` long). */
function huffmanCodes(lengths: Uint8Array, count: number, maxBits: number): Uint16Array {
  const perLength = new u16(maxBits);
  for (let i = 0; i < count; ++i) if (lengths[i]) ++perLength[lengths[i]! - 1];
  const next = new u16(maxBits);
  for (let i = 1; i < maxBits; ++i) next[i] = (next[i - 1]! + perLength[i - 1]!) << 1;
  const codes = new u16(count);
  for (let i = 0; i < count; ++i) if (lengths[i]) codes[i] = REVERSED[next[lengths[i]! - 1]!++]! >> (15 - lengths[i]!);
  return codes;
}

const FIXED_LENGTHS = new u8(288);
for (let i = 0; i < 288; ++i) FIXED_LENGTHS[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
const FIXED_DISTANCES = new u8(32).fill(5);
const FIXED_LENGTH_CODES = huffmanCodes(FIXED_LENGTHS, 288, 9);
const FIXED_DISTANCE_CODES = huffmanCodes(FIXED_DISTANCES, 32, 5);

function writeBits(d: Uint8Array, p: number, v: number): void {
  v <<= p & 7;
  const o = (p / 8) | 0;
  d[o]! |= v;
  d[o + 1]! |= v >> 8;
}

function writeBits16(d: Uint8Array, p: number, v: number): void {
  v <<= p & 7;
  const o = (p / 8) | 0;
  d[o]! |= v;
  d[o + 1]! |= v >> 8;
  d[o + 2]! |= v >> 16;
}

const bytesOf = (bits: number) => ((bits + 7) / 8) | 0;

/** A Huffman tree's code lengths: `lengths[0, count)`, at most `bits` long. */
interface CodeLengths {
  lengths: Uint8Array;
  count: number;
  bits: number;
}

// The tree's nodes by number: leaves first (sorted by frequency), then the sentinel, then the joins.
const nodeFreq = new i32(1024);
const nodeSymbol = new i32(1024);
const nodeLeft = new i32(1024);
const nodeRight = new i32(1024);
const queue = new i32(512);
const sortKeys = new i32(512);
const depths = new u16(512);

function depthOf(n: number, lengths: Uint16Array, d: number): number {
  if (nodeSymbol[n]! >= 0) return (lengths[nodeSymbol[n]!] = d);
  return Math.max(depthOf(nodeLeft[n]!, lengths, d + 1), depthOf(nodeRight[n]!, lengths, d + 1));
}

/**
 * Code lengths from a frequency table. Ties are broken as fflate's stable
 * sorts break them (by symbol), so the trees are the same.
 */
function huffmanLengths(freq: Uint16Array, maxBits: number): CodeLengths {
  let s = 0;
  let maxSymbol = 0;
  for (let i = 0; i < freq.length; ++i) {
    if (freq[i]) {
      sortKeys[s++] = (freq[i]! << 9) | i;
      maxSymbol = i;
    }
  }
  if (s <= 1) {
    const c = s ? sortKeys[0]! & 511 : 0;
    const lengths = new u8(c + 1);
    lengths[c] = 1;
    return { lengths, count: c + 1, bits: 1 };
  }
  sortKeys.subarray(0, s).sort();
  for (let k = 0; k < s; ++k) {
    nodeFreq[k] = sortKeys[k]! >> 9;
    nodeSymbol[k] = sortKeys[k]! & 511;
    queue[k] = k;
  }
  // After the lookahead reaches the sentinel it stops there.
  nodeFreq[s] = 25001;
  nodeSymbol[s] = -1;
  queue[s] = s;
  let free = s + 1;
  const join = (l: number, r: number) => {
    nodeFreq[free] = nodeFreq[l]! + nodeFreq[r]!;
    nodeSymbol[free] = -1;
    nodeLeft[free] = l;
    nodeRight[free] = r;
    return free++;
  };
  let i0 = 0;
  let i1 = 1;
  let i2 = 2;
  queue[0] = join(queue[0]!, queue[1]!);
  while (i1 !== s - 1) {
    const l = queue[nodeFreq[queue[i0]!]! < nodeFreq[queue[i2]!]! ? i0++ : i2++]!;
    const r = queue[i0 !== i1 && nodeFreq[queue[i0]!]! < nodeFreq[queue[i2]!]! ? i0++ : i2++]!;
    queue[i1++] = join(l, r);
  }
  const tr = depths.subarray(0, maxSymbol + 1).fill(0);
  let bits = depthOf(queue[i1 - 1]!, tr, 0);
  if (bits > maxBits) {
    // Symbols by length, longest first, then by frequency, then by symbol.
    let n = 0;
    for (let i = 0; i <= maxSymbol; ++i) if (freq[i]) sortKeys[n++] = ((31 - tr[i]!) << 25) | (freq[i]! << 9) | i;
    const order = sortKeys.subarray(0, n).sort();
    const sym = (k: number) => order[k]! & 511;
    let i = 0;
    let debt = 0;
    const over = bits - maxBits;
    const cost = 1 << over;
    for (; i < s; ++i) {
      const g = sym(i);
      if (tr[g]! > maxBits) {
        debt += cost - (1 << (bits - tr[g]!));
        tr[g] = maxBits;
      } else break;
    }
    debt >>= over;
    while (debt > 0) {
      const g = sym(i);
      if (tr[g]! < maxBits) debt -= 1 << (maxBits - tr[g]!++ - 1);
      else ++i;
    }
    for (; i >= 0 && debt; --i) {
      const g = sym(i);
      if (tr[g] === maxBits) {
        --tr[g];
        ++debt;
      }
    }
    bits = maxBits;
  }
  return { lengths: new u8(tr), count: maxSymbol + 1, bits };
}

/** A code-length table run-length coded: each entry (extra << 5) | symbol. */
function runLengths(c: Uint8Array, count: number): { codes: Uint16Array; count: number } {
  let s = count;
  while (s && !c[--s]);
  const cl = new u16(++s);
  let n = 0;
  let current = c[0]!;
  let streak = 1;
  for (let i = 1; i <= s; ++i) {
    if (c[i] === current && i !== s) ++streak;
    else {
      if (!current && streak > 2) {
        for (; streak > 138; streak -= 138) cl[n++] = 32754;
        if (streak > 2) {
          cl[n++] = streak > 10 ? ((streak - 11) << 5) | 28690 : ((streak - 3) << 5) | 12305;
          streak = 0;
        }
      } else if (streak > 3) {
        cl[n++] = current;
        --streak;
        for (; streak > 6; streak -= 6) cl[n++] = 8304;
        if (streak > 2) {
          cl[n++] = ((streak - 3) << 5) | 8208;
          streak = 0;
        }
      }
      while (streak--) cl[n++] = current;
      streak = 1;
      current = c[i]!;
    }
  }
  return { codes: cl.subarray(0, n), count: s };
}

/** Bits of the symbols coded with the lengths. */
function codedBits(freq: Uint16Array, lengths: Uint8Array, count: number): number {
  let l = 0;
  for (let i = 0; i < count; ++i) l += freq[i]! * lengths[i]!;
  return l;
}

/** A stored block of `dat[start, start + length)`; returns the new bit position. */
function storedBlock(out: Uint8Array, pos: number, dat: Uint8Array, start: number, length: number): number {
  const o = bytesOf(pos + 2);
  out[o] = length;
  out[o + 1] = length >> 8;
  out[o + 2] = out[o]! ^ 255;
  out[o + 3] = out[o + 1]! ^ 255;
  out.set(dat.subarray(start, start + length), o + 4);
  return (o + 4 + length) * 8;
}

/** Writes a block of the gathered symbols, stored, fixed or dynamic, whichever is shortest. */
function writeBlock(
  dat: Uint8Array,
  out: Uint8Array,
  final: number,
  syms: Int32Array,
  lf: Uint16Array,
  df: Uint16Array,
  extraBits: number,
  symbolCount: number,
  blockStart: number,
  blockLength: number,
  p: number,
): number {
  writeBits(out, p++, final);
  ++lf[256];
  const lit = huffmanLengths(lf, 15);
  const dist = huffmanLengths(df, 15);
  const litRuns = runLengths(lit.lengths, lit.count);
  const distRuns = runLengths(dist.lengths, dist.count);
  const lcfreq = new u16(19);
  for (let i = 0; i < litRuns.codes.length; ++i) ++lcfreq[litRuns.codes[i]! & 31];
  for (let i = 0; i < distRuns.codes.length; ++i) ++lcfreq[distRuns.codes[i]! & 31];
  const lct = huffmanLengths(lcfreq, 7);
  let nlcc = 19;
  for (; nlcc > 4 && !lct.lengths[CODE_LENGTH_ORDER[nlcc - 1]!]; --nlcc);
  const storedLength = (blockLength + 5) << 3;
  const fixedLength = codedBits(lf, FIXED_LENGTHS, 288) + codedBits(df, FIXED_DISTANCES, 32) + extraBits;
  const dynamicLength =
    codedBits(lf, lit.lengths, lit.count) +
    codedBits(df, dist.lengths, dist.count) +
    extraBits +
    14 +
    3 * nlcc +
    codedBits(lcfreq, lct.lengths, lct.count) +
    2 * lcfreq[16]! +
    3 * lcfreq[17]! +
    7 * lcfreq[18]!;
  if (blockStart >= 0 && storedLength <= fixedLength && storedLength <= dynamicLength) return storedBlock(out, p, dat, blockStart, blockLength);
  let lm: Uint16Array, ll: Uint8Array, dm: Uint16Array, dl: Uint8Array;
  writeBits(out, p, 1 + (dynamicLength < fixedLength ? 1 : 0));
  p += 2;
  if (dynamicLength < fixedLength) {
    lm = huffmanCodes(lit.lengths, lit.count, lit.bits);
    ll = lit.lengths;
    dm = huffmanCodes(dist.lengths, dist.count, dist.bits);
    dl = dist.lengths;
    const llm = huffmanCodes(lct.lengths, lct.count, lct.bits);
    writeBits(out, p, litRuns.count - 257);
    writeBits(out, p + 5, distRuns.count - 1);
    writeBits(out, p + 10, nlcc - 4);
    p += 14;
    for (let i = 0; i < nlcc; ++i) writeBits(out, p + 3 * i, lct.lengths[CODE_LENGTH_ORDER[i]!]!);
    p += 3 * nlcc;
    for (const runs of [litRuns.codes, distRuns.codes]) {
      for (let i = 0; i < runs.length; ++i) {
        const len = runs[i]! & 31;
        writeBits(out, p, llm[len]!);
        p += lct.lengths[len]!;
        if (len > 15) {
          writeBits(out, p, (runs[i]! >> 5) & 127);
          p += runs[i]! >> 12;
        }
      }
    }
  } else {
    lm = FIXED_LENGTH_CODES;
    ll = FIXED_LENGTHS;
    dm = FIXED_DISTANCE_CODES;
    dl = FIXED_DISTANCES;
  }
  for (let i = 0; i < symbolCount; ++i) {
    const sym = syms[i]!;
    if (sym > 255) {
      const len = (sym >> 18) & 31;
      writeBits16(out, p, lm[len + 257]!);
      p += ll[len + 257]!;
      if (len > 7) {
        writeBits(out, p, (sym >> 23) & 31);
        p += LENGTH_EXTRA[len]!;
      }
      const dst = sym & 31;
      writeBits16(out, p, dm[dst]!);
      p += dl[dst]!;
      if (dst > 3) {
        writeBits16(out, p, (sym >> 5) & 8191);
        p += DISTANCE_EXTRA[dst]!;
      }
    } else {
      writeBits16(out, p, lm[sym]!);
      p += ll[sym]!;
    }
  }
  writeBits16(out, p, lm[256]!);
  return p + ll[256]!;
}

// Working memory kept from call to call. The two that grow are handed to the
// compressor as arguments: a module variable that is assigned again throws
// away the engine's optimised code that read it.
let out = new u8(1 << 16);
let heads = new u16(1 << 15);
const prev = new u16(32768);
const syms = new i32(25000);
const lf = new u16(288);
const df = new u16(32);

// Level 6: a nice length and a chain of 128.
const NICE = 128;
const CHAIN = 128;

/** The deflate stream of `dat` into `w`; returns its length in bits. */
function deflateInto(dat: Uint8Array, w: Uint8Array, head: Uint16Array, hashBits: number): number {
  const s = dat.length;
  const mask = (1 << hashBits) - 1;
  head.fill(0, 0, mask + 1);
  prev.fill(0);
  lf.fill(0);
  df.fill(0);
  const shift1 = Math.ceil(hashBits / 3);
  const shift2 = 2 * shift1;
  const hash = (i: number) => (dat[i]! ^ (dat[i + 1]! << shift1) ^ (dat[i + 2]! << shift2)) & mask;
  let pos = 0;
  let wait = 0;
  let matches = 0;
  let extraBits = 0;
  let i = 0;
  let li = 0;
  let blockStart = 0;
  for (; i + 2 < s; ++i) {
    const hv = hash(i);
    let imod = i & 32767;
    let pimod = head[hv]!;
    prev[imod] = pimod;
    head[hv] = imod;
    if (wait > i) continue;
    const rem = s - i;
    if ((matches > 7000 || li > 24576) && rem > 423) {
      pos = writeBlock(dat, w, 0, syms, lf, df, extraBits, li, blockStart, i - blockStart, pos);
      li = matches = extraBits = 0;
      blockStart = i;
      lf.fill(0, 0, 286);
      df.fill(0, 0, 30);
    }
    let l = 2;
    let d = 0;
    let chain = CHAIN;
    let dif = (imod - pimod) & 32767;
    if (rem > 2 && hv === hash(i - dif)) {
      const maxn = Math.min(NICE, rem) - 1;
      const maxd = Math.min(32767, i);
      const ml = Math.min(258, rem);
      while (dif <= maxd && --chain && imod !== pimod) {
        // Reading past the end would find nothing equal, and cost a recompilation.
        if (l < rem && dat[i + l] === dat[i + l - dif]) {
          let nl = 0;
          for (; nl < ml && dat[i + nl] === dat[i + nl - dif]; ++nl);
          if (nl > l) {
            l = nl;
            d = dif;
            if (nl > maxn) break;
            // Search on from the rarest two-byte sequence within the match.
            const mmd = Math.min(dif, nl - 2);
            let md = 0;
            for (let j = 0; j < mmd; ++j) {
              const ti = (i - dif + j) & 32767;
              const cd = (ti - prev[ti]!) & 32767;
              if (cd > md) {
                md = cd;
                pimod = ti;
              }
            }
          }
        }
        imod = pimod;
        pimod = prev[imod]!;
        dif += (imod - pimod) & 32767;
      }
    }
    if (d) {
      syms[li++] = 268435456 | (REV_LENGTH[l]! << 18) | REV_DISTANCE[d]!;
      const lin = REV_LENGTH[l]! & 31;
      const din = REV_DISTANCE[d]! & 31;
      extraBits += LENGTH_EXTRA[lin]! + DISTANCE_EXTRA[din]!;
      ++lf[257 + lin];
      ++df[din];
      wait = i + l;
      ++matches;
    } else {
      syms[li++] = dat[i]!;
      ++lf[dat[i]!];
    }
  }
  for (i = Math.max(i, wait); i < s; ++i) {
    syms[li++] = dat[i]!;
    ++lf[dat[i]!];
  }
  return writeBlock(dat, w, 1, syms, lf, df, extraBits, li, blockStart, i - blockStart, pos);
}

function adler32(dat: Uint8Array): number {
  let a = 1;
  let b = 0;
  for (let i = 0; i !== dat.length; ) {
    const e = Math.min(i + 2655, dat.length);
    for (; i < e; ++i) b += a += dat[i]!;
    a = (a & 65535) + 15 * (a >> 16);
    b = (b & 65535) + 15 * (b >> 16);
  }
  return ((b % 65521) << 16) | (a % 65521);
}

/** `dat` as a zlib stream, compressed at level 6. */
export function zlib(dat: Uint8Array): Uint8Array {
  const s = dat.length;
  const need = s + 5 * (1 + Math.ceil(s / 7000));
  if (out.length < need) out = new u8(Math.max(need, 2 * out.length));
  const w = out.subarray(0, need).fill(0);
  const hashBits = Math.ceil(Math.max(8, Math.min(13, Math.log(s))) * 1.5);
  if (heads.length < 1 << hashBits) heads = new u16(1 << hashBits);
  const length = bytesOf(deflateInto(dat, w, heads, hashBits));
  const z = new u8(length + 6);
  z[0] = 0x78;
  z[1] = 0x9c;
  z.set(w.subarray(0, length), 2);
  const sum = adler32(dat);
  for (let k = 0; k < 4; k++) z[length + 2 + k] = sum >>> (24 - 8 * k);
  return z;
}
