// Paths: the app's temporary folder and joining.
import { invoke } from "./core";

export type BaseDirectory = "temp" | "home" | "data" | "config" | "cache";

export function resolveDirectory(directory: BaseDirectory): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory });
}

/** The app's private temporary folder. */
export function tempDir(): Promise<string> {
  return resolveDirectory("temp");
}

export function join(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}
