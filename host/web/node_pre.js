// Under Node (the headless run): the show's files and the outputs live in the current
// folder, and ULTRASND comes from the process's environment, as for the native program.
if (typeof process == 'object' && typeof process.versions == 'object' && typeof process.versions.node == 'string') {
  // V8's optimising tier would take some 60 MB compiling the program's hot code; its
  // baseline compiler alone runs the headless show as fast within a third of the memory.
  require('v8').setFlagsFromString('--liftoff-only');
}
if (typeof process == 'object' && typeof process.versions == 'object' &&
    typeof process.versions.node == 'string' && !Module['vompaPage']) {
  // The loader would fetch() the module by its file path, which Node's fetch refuses.
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'vompa.wasm'));
  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    if (process.env['ULTRASND'] !== undefined) ENV['ULTRASND'] = process.env['ULTRASND'];
    var cwd = process.cwd();
    FS.mkdirTree(cwd);
    FS.mount(NODEFS, { root: cwd }, cwd);
    FS.chdir(cwd);
  });
}
