// Before `main`: lays the asset packs the page fetched (index.html starts the fetches, see
// Module.gravokPacks) into the folder /assets. The game starts once the boot pack and the
// language's font pack are in; the rest (the menu's and the battles' files) follows while the
// title shows, and the engine's background loads wait for it (gravok_pack_complete).
// A pack: a 4-byte little-endian length, a JSON list of [path, size], then the files' bytes.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var packs = Module['gravokPacks'];
  if (!packs) return;  // a page without packs (the asset folder laid in some other way)
  var pending = {};    // path of a file of a pack not yet in -> true

  function unpack(name, buffer) {
    var bytes = new Uint8Array(buffer);
    var length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
    var entries = JSON.parse(UTF8ArrayToString(bytes, 4, length));
    var at = 4 + length;
    entries.forEach(function (entry) {
      var path = '/assets/' + entry[0];
      var size = entry[1];
      if (at + size > bytes.length) throw new Error('the pack ' + name + ' is cut short at ' + entry[0]);
      delete pending[path];  // writing it opens it
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes.subarray(at, at + size), { canOwn: true });
      at += size;
    });
  }

  function failed(name, error) {
    var message = 'The game\'s files did not all arrive (' + name + ': ' + error + '); reload the page to try again.';
    if (Module['gravokPageFailed']) Module['gravokPageFailed'](message);
    throw error;
  }

  // The files still to come are there at once, empty: the engine finds their names when a
  // loading screen asks for them, and reads them in its background loads, which wait for the
  // pack (gravok_pack_complete). A read before that would find nothing: it is said loudly.
  (packs.restIndex || []).forEach(function (name) {
    var path = '/assets/' + name;
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, new Uint8Array(0));
    pending[path] = true;
  });
  var open = FS.open;
  FS.open = function (path) {
    if (typeof path === 'string' && pending[path])
      console.error('[error] ' + path + ' was read before its pack arrived: it belongs in the boot pack');
    return open.apply(this, arguments);
  };

  packs.before.forEach(function (entry) {
    addRunDependency('gravok-pack-' + entry.name);
    entry.arrived.then(function (buffer) {
      try { unpack(entry.name, buffer); } catch (e) { failed(entry.name, e); }
      removeRunDependency('gravok-pack-' + entry.name);
    }, function (e) { failed(entry.name, e); });
  });
  packs.after.forEach(function (entry) {
    entry.arrived().then(function (buffer) {
      try { unpack(entry.name, buffer); } catch (e) { failed(entry.name, e); }
      Module['gravokPackComplete'] = Object.keys(pending).length === 0;
      if (Module['gravokPackComplete'] && Module['gravokAllPacksIn']) Module['gravokAllPacksIn']();
    }, function (e) { failed(entry.name, e); });
  });
  if (!packs.after.length) {
    Module['gravokPackComplete'] = true;
    if (Module['gravokAllPacksIn']) addOnInit(Module['gravokAllPacksIn']);
  }
});
