import { render } from "preact";

render(<main>Quillet</main>, document.getElementById("app")!);
