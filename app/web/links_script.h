// The script injected into every page: a click on a link with target "_blank" whose address is a
// web, mail or phone address is handed to the desktop's default handler (through a window request
// the native page turns into opening the address) instead of navigating the window.
#pragma once

namespace vantu::app {

inline constexpr char kLinksScript[] = R"JS(
(function () {
  var kinds = ["http://", "https://", "mailto:", "tel:"];
  document.addEventListener("click", function (event) {
    if (event.defaultPrevented || !(event.target instanceof Element)) return;
    var link = event.target.closest("a[target='_blank']");
    if (!link) return;
    var href = link.href;
    if (!kinds.some(function (kind) { return href.indexOf(kind) === 0; })) return;
    event.preventDefault();
    window.open(href, "_blank", "noopener");
  }, true);
})();
)JS";

}  // namespace vantu::app
