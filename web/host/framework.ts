// The framework's page-side modules, loaded on first use.
export type Framework = typeof import("../framework");

let loading: Promise<Framework> | null = null;

export function loadFramework(): Promise<Framework> {
  loading ??= import("../framework");
  return loading;
}
