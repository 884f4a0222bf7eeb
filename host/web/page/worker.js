// The page's worker: the same program, instantiated from the module the page compiled,
// runs the show in virtual time off the page's thread. Before Play it checks that the
// show's files load (the show's own message when one does not); after Play it maps where
// the parts begin and sends a picture of every few retraces for the seek bar's previews.
'use strict';
self.onmessage = (e) => {
  const m = e.data;
  if (m.load) {
    self.Module = {
      noInitialRun: true,
      print() {},
      printErr() {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(m.module, imports).then((instance) => receive(instance, m.module));
        return {};
      },
      preRun: [() => {
        for (const [name, bytes] of m.files) if (bytes) self.Module.FS.writeFile('/' + name, new Uint8Array(bytes));
      }],
      onRuntimeInitialized: () => {
        if (m.silent) self.Module._vompa_without_card();
        self.Module._vompa_check_files();
      },
      vompaWorker: {
        checked(status, text) { postMessage({ checked: { status, text } }); },
        map(starts, hold, last, ended, withCard) { postMessage({ map: { starts, hold, last, ended, withCard } }); },
        preview(retrace, pixels, palette) {
          postMessage({ preview: { retrace, pixels, palette } }, [pixels.buffer, palette.buffer]);
        },
      },
    };
    importScripts('vompa.js');
  } else if (m.map) {
    const began = performance.now();
    self.Module._vompa_map_show(m.every);
    postMessage({ done: { ms: performance.now() - began, heapBytes: self.Module.HEAPU8.buffer.byteLength } });
  }
};
