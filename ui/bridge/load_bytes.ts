// Loads raw bytes from the app's own scheme. XMLHttpRequest rather than fetch: the web engine of
// Qt 6.4 refuses fetch on custom schemes ("URL scheme is not supported") but serves XHR.
import type { ByteLoader } from "./bridge";

export const loadBytes: ByteLoader = (url) =>
  new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("GET", url);
    request.responseType = "arraybuffer";
    request.onload = () =>
      resolve({
        status: request.status,
        contentType: request.getResponseHeader("content-type") ?? "",
        body: request.response as ArrayBuffer,
      });
    request.onerror = () => reject("the request failed");
    request.send();
  });
