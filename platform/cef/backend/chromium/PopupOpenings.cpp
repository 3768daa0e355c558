#include "cef/backend/chromium/PopupOpenings.h"

namespace cefimpl::chromium {

std::string PopupOpenings::WatchScript() {
    // A target naming a frame of the page (or _self, _top, _parent) stays a
    // navigation. A link clicked for a new window gets no name, as a
    // browser's new tab has none. A form's address carries its fields when
    // it is sent by GET; one sent by POST opens its action.
    return R"(
  const baseTarget = () => {
    const base = document.querySelector("base[target]");
    return base ? base.target : "";
  };
  const opensWindow = (target) => {
    if (!target || /^_(self|top|parent)$/i.test(target)) return false;
    try { if (window.top.frames[target]) return false; } catch (e) {}
    return true;
  };
  const linkOf = (event) => event.target instanceof Element
      ? event.target.closest("a[href], area[href]") : null;
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = linkOf(event);
    if (!link) return;
    const newWindow = event.ctrlKey || event.shiftKey || event.metaKey;
    const target = newWindow ? "" : link.target || baseTarget();
    if (!newWindow && !opensWindow(target)) return;
    event.preventDefault();
    post({t: "popup", url: link.href, name: target});
  });
  window.addEventListener("auxclick", (event) => {
    if (event.defaultPrevented || event.button !== 1) return;
    const link = linkOf(event);
    if (!link) return;
    event.preventDefault();
    post({t: "popup", url: link.href, name: ""});
  });
  const formAddress = (form, submitter) => {
    const action = (submitter && submitter.hasAttribute("formaction"))
        ? submitter.formAction : form.action;
    const method = ((submitter && submitter.getAttribute("formmethod")) || form.method || "get");
    const url = new URL(resolve(action || document.baseURI));
    if (method.toLowerCase() === "get") {
      url.search = new URLSearchParams(new FormData(form, submitter || undefined)).toString();
    }
    return url.href;
  };
  const formTarget = (form, submitter) =>
      (submitter && submitter.getAttribute("formtarget")) || form.target || baseTarget();
  window.addEventListener("submit", (event) => {
    const form = event.target;
    if (event.defaultPrevented || !(form instanceof HTMLFormElement)) return;
    const target = formTarget(form, event.submitter);
    if (!opensWindow(target)) return;
    event.preventDefault();
    post({t: "popup", url: formAddress(form, event.submitter), name: target});
  });
  // form.submit() fires no submit event, but opens the target all the same.
  const submit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    const target = formTarget(this, null);
    if (!opensWindow(target)) return submit.call(this);
    post({t: "popup", url: formAddress(this, null), name: target});
  };
)";
}

}  // namespace cefimpl::chromium
