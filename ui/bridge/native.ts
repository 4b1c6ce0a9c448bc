// Finds the "native" object on the page's QWebChannel. index.html loads qwebchannel.js, which the
// app serves, before the bundle; QtWebEngine provides the transport as qt.webChannelTransport.
import type { NativeObject } from "./bridge";

interface WebChannel {
  objects: Record<string, unknown>;
}

declare global {
  interface Window {
    qt?: { webChannelTransport?: unknown };
    QWebChannel?: new (transport: unknown, ready: (channel: WebChannel) => void) => unknown;
  }
}

/** Resolves with the native object; rejects with a message outside the app's web views. */
export function connectNative(): Promise<NativeObject> {
  return new Promise((resolve, reject) => {
    const transport = window.qt?.webChannelTransport;
    const WebChannel = window.QWebChannel;
    if (!transport || !WebChannel) {
      reject("The command channel is not available");
      return;
    }
    new WebChannel(transport, (channel) => {
      const native = channel.objects["native"];
      if (native) resolve(native as NativeObject);
      else reject("The command channel has no native object");
    });
  });
}
