// The page's words in English and German. The language follows the
// browser's (navigator.languages, first that the page speaks) until the user
// picks one. A text with {name} takes the value of that name.

const TEXTS = {
  en: {
    title: 'keyswap',
    tagline: 'Translate the labels of worksheets through a keyword dictionary, see every change and choose.',
    language: 'Language',
    open: 'Open',
    worksheets: 'Worksheets',
    openFiles: 'Open worksheets…',
    openFolder: 'Open a folder…',
    dropHint: 'or drop files or folders anywhere on this page',
    dictionary: 'Dictionary',
    fromDictionary: 'From dictionary…',
    toDictionary: 'To dictionary…',
    glossary: 'Glossary (CSV or TSV)…',
    example: 'Open the bundled example',
    glossaryCharset: 'Glossary terms in',
    charset850: 'code page 850 (version-4 worksheets)',
    charset437: 'code page 437',
    charset1252: 'code page 1252',
    charsetNone: 'UTF-8, unconverted',
    glossaryHeader: 'Its first line',
    headerAutomatic: 'is a header if it names the columns',
    headerYes: 'is a header',
    headerNo: 'is a term pair',
    rules: 'Rules',
    keepCase: 'Keep the case of each occurrence',
    skipQuoted: 'Leave text in double quotes as it stands',
    noDictionary: 'No dictionary yet.',
    dictionaryLoaded: '{name}: {count} keywords',
    dictionaryLoadedOne: '{name}: 1 keyword',
    noFiles: 'No worksheets yet.',
    filesLoaded: '{count} files',
    filesLoadedOne: '1 file',
    working: 'Translating: {done} of {total} files',
    ready: 'Ready: {count} files translated in {seconds} s.',
    readyOne: 'Ready: 1 file translated in {seconds} s.',
    summary: 'Summary',
    files: 'Files',
    labels: 'Labels',
    labelsChanged: 'Labels changed',
    replacements: 'Replacements',
    rejectedCount: 'Rejected',
    failed: 'Failed',
    passedOver: 'Not worksheets',
    choose: 'Choose',
    acceptAll: 'Accept every change',
    rejectAll: 'Reject every change',
    save: 'Save',
    saveZip: 'Save as zip…',
    saveFolder: 'Save into a folder…',
    saveReport: 'Save the report (TSV)…',
    saved: 'Saved {count} files.',
    savedOne: 'Saved 1 file.',
    savedWithFailures: 'Saved {count} files; {failed} could not be translated and were left out.',
    file: 'File',
    state: 'State',
    stateTranslated: 'translated',
    stateFailed: 'failed: {reason}',
    statePassedOver: 'not a worksheet, left out',
    show: 'Show changes',
    showing: 'Showing',
    acceptFile: 'Accept the file',
    rejectFile: 'Reject the file',
    keywords: 'Keywords',
    findKeyword: 'Find a keyword',
    keywordsShown: '{shown} of {count} keywords shown',
    line: 'Line',
    keyword: 'Keyword',
    replacement: 'Replacement',
    replaced: 'Replaced',
    neverReplace: 'Never replace',
    replaceAgain: 'Replace again',
    keywordNever: 'never replaced',
    keywordUsed: 'replaced',
    keywordUnused: 'not used',
    changes: 'Changes in {file}',
    noFileChosen: 'Choose a file above to see its changes.',
    noChanges: 'No label of this file changes.',
    cell: 'Cell',
    record: 'Record',
    before: 'Before',
    after: 'After',
    accept: 'Accept',
    reject: 'Reject',
    labelAccepted: 'accepted',
    labelRejected: 'rejected',
    labelPartly: '{accepted} of {total} accepted',
    tooLong: 'longer than its worksheet allows: {length} of {limit} characters',
    untranslated: 'Words no keyword covered',
    word: 'Word',
    count: 'Count',
    longLabels: 'Labels longer than their worksheet allows',
    none: '(none)',
    length: 'Length',
    limit: 'Limit',
    glossaryFailed: 'The glossary cannot be used:',
    dictionaryFailed: 'The dictionary cannot be used: {reason}',
    needBoth: 'Choose the from dictionary and the to dictionary.',
    coreFailed: 'The translation failed: {reason}',
    noFolderPicker: 'This browser cannot write into a folder; save as zip instead.',
    replacementLabel: '{keyword} becomes {replacement}',
    choicesLost: '{count} rejected changes are no longer made under these rules, so their rejections were dropped; every other choice was kept.',
    folderUnread: 'This browser does not let the page read the folders dropped ({names}); open them with “Open a folder…” instead.',
    folderUnreadOne: 'This browser does not let the page read the folder dropped ({names}); open it with “Open a folder…” instead.',
    choicesLostOne: '1 rejected change is no longer made under these rules, so its rejection was dropped; every other choice was kept.',
  },
  de: {
    title: 'keyswap',
    tagline: 'Übersetzt die Beschriftungen von Arbeitsblättern mit einem Stichwortwörterbuch; jede Änderung sehen und wählen.',
    language: 'Sprache',
    open: 'Öffnen',
    worksheets: 'Arbeitsblätter',
    openFiles: 'Arbeitsblätter öffnen…',
    openFolder: 'Ordner öffnen…',
    dropHint: 'oder Dateien oder Ordner irgendwo auf diese Seite ziehen',
    dictionary: 'Wörterbuch',
    fromDictionary: 'Ausgangswörterbuch…',
    toDictionary: 'Zielwörterbuch…',
    glossary: 'Glossar (CSV oder TSV)…',
    example: 'Mitgeliefertes Beispiel öffnen',
    glossaryCharset: 'Glossarbegriffe in',
    charset850: 'Codepage 850 (Arbeitsblätter der Version 4)',
    charset437: 'Codepage 437',
    charset1252: 'Codepage 1252',
    charsetNone: 'UTF-8, unverändert',
    glossaryHeader: 'Seine erste Zeile',
    headerAutomatic: 'ist Kopfzeile, wenn sie die Spalten benennt',
    headerYes: 'ist Kopfzeile',
    headerNo: 'ist ein Begriffspaar',
    rules: 'Regeln',
    keepCase: 'Groß- und Kleinschreibung jedes Vorkommens beibehalten',
    skipQuoted: 'Text in doppelten Anführungszeichen unverändert lassen',
    noDictionary: 'Noch kein Wörterbuch.',
    dictionaryLoaded: '{name}: {count} Stichwörter',
    dictionaryLoadedOne: '{name}: 1 Stichwort',
    noFiles: 'Noch keine Arbeitsblätter.',
    filesLoaded: '{count} Dateien',
    filesLoadedOne: '1 Datei',
    working: 'Übersetze: {done} von {total} Dateien',
    ready: 'Fertig: {count} Dateien in {seconds} s übersetzt.',
    readyOne: 'Fertig: 1 Datei in {seconds} s übersetzt.',
    summary: 'Übersicht',
    files: 'Dateien',
    labels: 'Beschriftungen',
    labelsChanged: 'Geänderte Beschriftungen',
    replacements: 'Ersetzungen',
    rejectedCount: 'Abgelehnt',
    failed: 'Fehlgeschlagen',
    passedOver: 'Keine Arbeitsblätter',
    choose: 'Wählen',
    acceptAll: 'Alle Änderungen annehmen',
    rejectAll: 'Alle Änderungen ablehnen',
    save: 'Speichern',
    saveZip: 'Als ZIP speichern…',
    saveFolder: 'In einen Ordner speichern…',
    saveReport: 'Bericht speichern (TSV)…',
    saved: '{count} Dateien gespeichert.',
    savedOne: '1 Datei gespeichert.',
    savedWithFailures: '{count} Dateien gespeichert; {failed} ließen sich nicht übersetzen und fehlen.',
    file: 'Datei',
    state: 'Zustand',
    stateTranslated: 'übersetzt',
    stateFailed: 'fehlgeschlagen: {reason}',
    statePassedOver: 'kein Arbeitsblatt, ausgelassen',
    show: 'Änderungen zeigen',
    showing: 'Angezeigt',
    acceptFile: 'Datei annehmen',
    rejectFile: 'Datei ablehnen',
    keywords: 'Stichwörter',
    findKeyword: 'Stichwort suchen',
    keywordsShown: '{shown} von {count} Stichwörtern angezeigt',
    line: 'Zeile',
    keyword: 'Stichwort',
    replacement: 'Ersetzung',
    replaced: 'Ersetzt',
    neverReplace: 'Nie ersetzen',
    replaceAgain: 'Wieder ersetzen',
    keywordNever: 'nie ersetzt',
    keywordUsed: 'ersetzt',
    keywordUnused: 'nicht verwendet',
    changes: 'Änderungen in {file}',
    noFileChosen: 'Oben eine Datei wählen, um ihre Änderungen zu sehen.',
    noChanges: 'Keine Beschriftung dieser Datei ändert sich.',
    cell: 'Zelle',
    record: 'Satz',
    before: 'Vorher',
    after: 'Nachher',
    accept: 'Annehmen',
    reject: 'Ablehnen',
    labelAccepted: 'angenommen',
    labelRejected: 'abgelehnt',
    labelPartly: '{accepted} von {total} angenommen',
    tooLong: 'länger als das Arbeitsblatt erlaubt: {length} von {limit} Zeichen',
    untranslated: 'Wörter, die kein Stichwort abdeckt',
    word: 'Wort',
    count: 'Anzahl',
    longLabels: 'Beschriftungen, die länger sind, als ihr Arbeitsblatt erlaubt',
    none: '(keine)',
    length: 'Länge',
    limit: 'Grenze',
    glossaryFailed: 'Das Glossar lässt sich nicht verwenden:',
    dictionaryFailed: 'Das Wörterbuch lässt sich nicht verwenden: {reason}',
    needBoth: 'Ausgangs- und Zielwörterbuch wählen.',
    coreFailed: 'Die Übersetzung ist fehlgeschlagen: {reason}',
    noFolderPicker: 'Dieser Browser kann nicht in einen Ordner schreiben; bitte als ZIP speichern.',
    replacementLabel: '{keyword} wird zu {replacement}',
    choicesLost: '{count} abgelehnte Änderungen werden unter diesen Regeln nicht mehr vorgenommen, ihre Ablehnungen sind entfallen; alle anderen Entscheidungen bleiben.',
    folderUnread: 'Dieser Browser lässt die Seite die gezogenen Ordner nicht lesen ({names}); bitte mit „Ordner öffnen…“ öffnen.',
    folderUnreadOne: 'Dieser Browser lässt die Seite den gezogenen Ordner nicht lesen ({names}); bitte mit „Ordner öffnen…“ öffnen.',
    choicesLostOne: '1 abgelehnte Änderung wird unter diesen Regeln nicht mehr vorgenommen, ihre Ablehnung ist entfallen; alle anderen Entscheidungen bleiben.',
  },
};

export const LANGUAGES = { en: 'English', de: 'Deutsch' };

let current = 'en';

export function browserLanguage(languages) {
  for (const tag of languages || []) {
    const base = String(tag).toLowerCase().split(/[-_]/)[0];
    if (TEXTS[base]) return base;
  }
  return 'en';
}

export function setLanguage(language) {
  current = TEXTS[language] ? language : 'en';
  document.documentElement.lang = current;
}

export function language() {
  return current;
}

// A text with a count of one has its own form where the table gives one
// (NAME + "One"); numbers are written as the language writes them.
export function t(name, values = {}) {
  const table = TEXTS[current];
  const singular = values.count === 1 && table[name + 'One'] !== undefined ? name + 'One' : name;
  const text = table[singular] ?? TEXTS.en[name] ?? name;
  return text.replace(/\{(\w+)\}/g, (_, key) => {
    const value = values[key];
    return typeof value === 'number' ? number(value) : String(value ?? '');
  });
}

// Numbers as the language writes them.
export function number(value) {
  return new Intl.NumberFormat(current).format(value);
}

// Every element with data-t gets its text, and data-t-label its
// aria-label, in the current language.
export function translatePage(root) {
  for (const element of root.querySelectorAll('[data-t]')) element.textContent = t(element.dataset.t);
  for (const element of root.querySelectorAll('[data-t-label]')) {
    element.setAttribute('aria-label', t(element.dataset.tLabel));
  }
}
