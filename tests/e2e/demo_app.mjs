// Starts the demo program (valorant_zelvo_demo) for a browser test, without a browser of its own, and
// collects everything it prints. `env` adds to the process environment (at least the first
// port, so that each test keeps away from the real range and from the other tests).
import { spawn } from "node:child_process";

// The page address in the program's output, "http://localhost:PORT/app_ui.html?token=SECRET"
// (the secret of this start, which the page's bridge must carry), once its line is complete.
export function pageAddress(output) {
  return output.match(/manuell aufrufen: (http:\/\/localhost:\d+\/app_ui\.html\?token=[0-9a-f]+)\r?\n/)?.[1];
}

export function startDemoApp(program, env) {
  const app = spawn(program, [], {
    env: { ...process.env, ZELVO_NO_BROWSER: "1", ZELVO_RETRY_BACKOFF: "0.05", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const demo = {
    app,
    output: "",
    exited: new Promise((resolve) => app.on("exit", (code, signal) => resolve({ code, signal }))),
    // Polls `predicate` every 50 ms until it gives a value; fails with the program's output.
    async waitFor(predicate, timeoutMs, what) {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        const value = predicate();
        if (value) return value;
        await new Promise((r) => setTimeout(r, 50));
      }
      throw new Error(`Zeitüberschreitung: ${what}\n${demo.output}`);
    },
  };
  app.stdout.on("data", (chunk) => { demo.output += chunk; });
  app.stderr.on("data", (chunk) => { demo.output += chunk; });
  return demo;
}
