// The app's process tree as the kernel sees it: CPU time, fresh memory and
// resident memory, summed over the app and the web view's helper processes.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

function statFields(pid, file = `/proc/${pid}/stat`) {
  const stat = readFileSync(file, "utf8");
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
}

export function processTree(pid) {
  const children = new Map();
  for (const p of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const parent = statFields(p)[1];
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(p);
    } catch {
      // gone meanwhile
    }
  }
  const out = [String(pid)];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]) ?? []));
  return out;
}

const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());

/**
 * Milliseconds of CPU (user and system) the app's process tree has used, and its
 * minor page faults: each is a fresh page of memory touched, whose cost differs
 * much between machines (a sandbox pays many times what a desktop does).
 */
export function treeCpu(pid) {
  let ticksUsed = 0;
  let faults = 0;
  for (const p of processTree(pid)) {
    try {
      const fields = statFields(p);
      ticksUsed += Number(fields[11]) + Number(fields[12]);
      faults += Number(fields[7]);
    } catch {
      // gone meanwhile
    }
  }
  return { ms: (ticksUsed / ticks) * 1000, faults };
}

/** Milliseconds of CPU one thread has used; by default the process's main thread. */
export function threadCpuMs(pid, tid = pid) {
  const fields = statFields(pid, `/proc/${pid}/task/${tid}/stat`);
  return ((Number(fields[11]) + Number(fields[12])) / ticks) * 1000;
}

// Megabytes of the app's process tree: resident set and proportional set.
export function treeMemoryMb(pid) {
  let rss = 0;
  let pss = 0;
  for (const p of processTree(pid)) {
    try {
      const r = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, "utf8"))?.[1] ?? 0);
      rss += r;
      pss += Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"))?.[1] ?? r);
    } catch {
      // gone meanwhile
    }
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

/**
 * Megabytes of each process of the tree, by name: proportional set, and of it
 * the anonymous part (heaps) and the file-backed part (code, fonts).
 */
export function processMemoryMb(pid) {
  const out = [];
  for (const p of processTree(pid)) {
    try {
      const name = readFileSync(`/proc/${p}/comm`, "utf8").trim();
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0) / 1024;
      out.push({ pid: p, name, pss: kb("Pss"), anon: kb("Pss_Anon"), file: kb("Pss_File"), shmem: kb("Pss_Shmem") });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/** Samples the tree's memory until stopped; `stop()` gives the peak. */
export function memorySampler(pid, everyMs = 100) {
  let peak = { rss: 0, pss: 0 };
  const sample = () => {
    const now = treeMemoryMb(pid);
    peak = { rss: Math.max(peak.rss, now.rss), pss: Math.max(peak.pss, now.pss) };
  };
  sample();
  const timer = setInterval(sample, everyMs);
  return {
    stop() {
      clearInterval(timer);
      sample();
      return peak;
    },
  };
}
