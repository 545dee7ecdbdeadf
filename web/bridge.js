// The bridge between a page and the program: one WebSocket connection per page, opened when this
// module is first imported. Closing it (closing or reloading the page) ends the program.
//
//   import { call } from "./bridge.js";
//   const update = await call("check_for_update");
//   const snapshot = await call("export_inventory_data", "eu", (text) => show(text));
//
// call(op, ...args) sends {"id", "op", "args"} and resolves with the operation's result. When
// the last argument is a function, it is not sent: it receives the progress texts
// {"id", "progress"} that arrive while the operation runs. The promise is rejected when the
// program refuses the message or the connection is lost.
//
// The program opens the page as app_ui.html?token=SECRET, with a secret of its own start; the
// bridge is only opened with that secret, so it is taken from the page's own address.

const pending = new Map();
const closeListeners = [];
let nextId = 1;

const connection = new Promise((resolve, reject) => {
  const token = new URLSearchParams(location.search).get("token") ?? "";
  const socket = new WebSocket(`ws://${location.host}/bridge?token=${encodeURIComponent(token)}`);
  socket.addEventListener("open", () => resolve(socket));
  socket.addEventListener("error", () => reject(new Error("Keine Verbindung zum Programm.")));
  socket.addEventListener("message", (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch {
      return;
    }
    const call = pending.get(message.id);
    if (!call) return;
    if ("progress" in message) {
      if (call.onProgress) call.onProgress(message.progress);
      return;
    }
    pending.delete(message.id);
    if ("result" in message) {
      call.resolve(message.result);
    } else {
      call.reject(new Error(message.error ?? "Unbekannte Antwort des Programms."));
    }
  });
  socket.addEventListener("close", () => {
    for (const call of pending.values()) call.reject(new Error("Verbindung zum Programm getrennt."));
    pending.clear();
    for (const listener of closeListeners) listener();
  });
});

export async function call(op, ...args) {
  let onProgress = null;
  if (args.length > 0 && typeof args[args.length - 1] === "function") onProgress = args.pop();
  const socket = await connection;
  if (socket.readyState !== WebSocket.OPEN) throw new Error("Verbindung zum Programm getrennt.");
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject, onProgress });
    socket.send(JSON.stringify({ id, op, args }));
  });
}

// Resolves once the connection to the program is open; rejects when it cannot be opened.
export function connected() {
  return connection.then(() => undefined);
}

// Called once when the connection to the program ends.
export function onClose(listener) {
  closeListeners.push(listener);
}
