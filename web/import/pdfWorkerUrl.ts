// The pdf.js worker ships as an asset of its own, served from the app's origin
// (the page's content policy admits workers from nowhere else).
import url from "pdfjs-dist/build/pdf.worker.min.mjs?url";

export const PDF_WORKER_URL: string = url;
