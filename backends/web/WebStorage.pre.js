// Before the game starts: the writable folder is a folder of the browser's storage (IndexedDB),
// read in whole, so the profile a player built survives a reload. Without storage (a private
// window that refuses it) the game still plays, and says that progress will not be kept.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/save';
  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.warn('[warning] no browser storage (' + e + '): progress will not survive a reload');
    return;
  }
  addRunDependency('gravok-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('[warning] the browser\'s storage could not be read (' + err + '): progress will not survive a reload');
    // What the page kept as it went away is newer than what the write-back reached.
    var kept = 0;
    try {
      for (var i = window.localStorage.length - 1; i >= 0; --i) {
        var key = window.localStorage.key(i);
        if (!key || key.indexOf('gravok-save/') !== 0) continue;
        var text = atob(window.localStorage.getItem(key));
        var bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
        FS.writeFile(folder + '/' + key.slice('gravok-save/'.length), bytes);
        window.localStorage.removeItem(key);
        ++kept;
      }
    } catch (e) {
      console.warn('[warning] the progress kept at the last exit could not be read: ' + e);
    }
    if (kept) FS.syncfs(false, function () {});
    removeRunDependency('gravok-save');
  });
});
