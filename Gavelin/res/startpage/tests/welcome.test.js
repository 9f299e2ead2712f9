// The start page in jsdom, served with its resources and a news feed from a server of the test's own on 127.0.0.1.
// Run by CTest: node --test welcome.test.js, with NODE_PATH naming the page's npm packages (jsdom, jQuery).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { after, before, beforeEach, describe, test } = require('node:test');
const { JSDOM } = require('jsdom');

const pageFolder = path.join(__dirname, '..');
const jqueryFile = require.resolve('jquery/dist/jquery.min.js');
const feedFile = path.join(__dirname, 'news.rdf');

const types = { '.HTML': 'text/html', '.CSS': 'text/css', '.SVG': 'image/svg+xml' };

// The server: the page's resources by their resource names, and the feeds. Every request is recorded; an answer of
// /held waits until the test lets it go.
let server;
let base;
const requests = [];
let held = null;

function answer(response, status, type, body) {
    response.writeHead(status, { 'Content-Type': type });
    response.end(body);
}

function serve(request, response) {
    requests.push({ url: request.url, headers: request.headers });
    const name = request.url.split('?')[0];
    if (name === '/JQUERY.JS') return answer(response, 200, 'application/javascript', fs.readFileSync(jqueryFile));
    if (name === '/news.rdf') return answer(response, 200, 'application/rdf+xml', fs.readFileSync(feedFile));
    if (name === '/other.rdf') {
        const other = fs.readFileSync(feedFile, 'utf8').replace('バージョン 2015.2', 'バージョン 2015.3');
        return answer(response, 200, 'application/rdf+xml', other);
    }
    if (name === '/plain.rdf') return answer(response, 200, 'text/plain', fs.readFileSync(feedFile));
    if (name === '/broken.rdf') return answer(response, 200, 'application/rdf+xml', '<rdf:RDF><item>');
    if (name === '/gone.rdf') return answer(response, 404, 'text/html', 'not found');
    if (name === '/failing.rdf') return answer(response, 500, 'text/html', 'server error');
    if (name === '/moved.rdf') return answer(response, 304, 'text/html', '');
    if (name === '/held.rdf') {
        held = () => answer(response, 200, 'application/rdf+xml', fs.readFileSync(feedFile, 'utf8')
            .replace('バージョン 2015.2', '古いニュース'));
        return undefined;
    }
    const file = path.join(pageFolder, path.basename(name));
    if (types[path.extname(name)] && fs.existsSync(file)) {
        return answer(response, 200, types[path.extname(name)], fs.readFileSync(file));
    }
    return answer(response, 404, 'text/plain', 'no such resource');
}

before(async () => {
    server = http.createServer(serve);
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
});

after(() => new Promise((resolve) => server.close(resolve)));

// Waits until the condition holds; fails after the time.
async function until(condition, what, timeoutMs = 10000) {
    const start = Date.now();
    while (!condition()) {
        if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 10));
    }
}

let dom;
let window;
let document;

async function loadPage() {
    if (dom) dom.window.close();
    dom = await JSDOM.fromURL(`${base}/WELCOME.HTML`, { runScripts: 'dangerously', resources: 'usable' });
    window = dom.window;
    document = window.document;
    await new Promise((resolve) => {
        if (document.readyState === 'complete') resolve();
        else window.addEventListener('load', resolve);
    });
    // Every request the page's script makes ends with loadend, after the page has handled its answer.
    window.finishedRequests = 0;
    const send = window.XMLHttpRequest.prototype.send;
    window.XMLHttpRequest.prototype.send = function (...args) {
        this.addEventListener('loadend', () => { window.finishedRequests += 1; });
        return send.apply(this, args);
    };
}

function news() {
    return document.getElementById('rssFeed');
}

function shown(element) {
    return window.getComputedStyle(element).display !== 'none';
}

// Calls the page's news function as the program does, and waits until the page has handled the answer.
async function refresh(url) {
    const before = window.finishedRequests;
    window.getRss10(url, 'rssFeed');
    if (url) await until(() => window.finishedRequests > before, `the answer to ${url}`);
}

describe('the start page', () => {
    beforeEach(loadPage);
    after(() => dom && dom.window.close());

    test('is UTF-8 with a byte-order mark and asks for document mode IE=9', () => {
        const bytes = fs.readFileSync(path.join(pageFolder, 'WELCOME.HTML'));
        assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
        const mode = document.querySelector('meta[http-equiv="X-UA-Compatible"]');
        assert.equal(mode.getAttribute('content'), 'IE=9');
        assert.equal(document.characterSet, 'UTF-8');
    });

    test('offers the four commands of the program in their order and loads its own resources only', () => {
        const links = [...document.querySelectorAll('#links a')].map((a) => [a.getAttribute('href'), a.textContent]);
        assert.deepEqual(links, [
            ['app:showallhost', 'すべてのホストを表示'],
            ['app:showactionlog', 'アクションログを表示'],
            ['app:config', '設定の変更を行う'],
            ['app:version', 'バージョン情報を表示'],
        ]);
        assert.equal(typeof window.jQuery, 'function');
        assert.equal(window.jQuery.fn.jquery, '2.1.1');
        assert.equal(document.getElementById('title').getAttribute('src'), 'TITLE.SVG');
        const loaded = requests.map((r) => r.url);
        for (const name of ['/WELCOME.HTML', '/GAVELIN.CSS', '/JQUERY.JS']) assert.ok(loaded.includes(name), name);
        // The news area waits, hidden, until a feed is shown.
        assert.equal(shown(news()), false);
    });

    test('shows each item of an RSS 1.0 feed with its title, link, date, author and description', async () => {
        const start = requests.length;
        await refresh(`${base}/news.rdf`);
        assert.equal(shown(news()), true);
        const request = requests.slice(start).find((r) => r.url === '/news.rdf');
        assert.equal(request.headers.pragma, 'no-cache');
        assert.equal(request.headers['cache-control'], 'no-cache');
        assert.equal(request.headers['if-modified-since'], 'Thu, 01 Jun 1970 00:00:00 GMT');

        const items = [...news().children];
        assert.equal(items.length, 4);
        for (const item of items) {
            assert.equal(item.tagName, 'P');
            assert.equal(item.className, 'rssItem');
        }
        const [dated, plain] = items;
        const link = dated.querySelector('div.rssTitle > a.rssTitle');
        assert.equal(link.getAttribute('href'), 'http://127.0.0.1/news/1');
        assert.equal(link.getAttribute('target'), '_new');
        assert.equal(link.textContent, 'バージョン 2015.2 を公開しました');
        const date = new window.Date('2015-04-01T10:00:00+09:00').toLocaleString();
        assert.equal(dated.querySelector('div.rssDcDate').textContent, date);
        assert.equal(dated.querySelector('span.rssDcCreator').textContent, 'Tanwick サポート');
        assert.equal(dated.querySelector('div.rssDescription').textContent, 'ホストのインポートが速くなりました。');

        // Without date and author, neither block is there; an https address is a link too.
        assert.equal(plain.querySelector('a.rssTitle').getAttribute('href'), 'https://127.0.0.1/news/2');
        assert.equal(plain.querySelector('.rssDcDate'), null);
        assert.equal(plain.querySelector('.rssDcCreator'), null);
    });

    test('puts a feed\'s markup in as text and opens only web addresses', async () => {
        await refresh(`${base}/news.rdf`);
        const [, , scripted, command] = [...news().children];
        const description = scripted.querySelector('div.rssDescription');
        assert.equal(description.textContent,
            '<b>今すぐ</b>更新してください<img src="x" onerror="window.injected = 1"><script>window.injected = 2</script>');
        assert.equal(description.children.length, 0);
        assert.equal(window.injected, undefined);
        // A script address is no link: the title stays text.
        const title = scripted.querySelector('div.rssTitle');
        assert.equal(title.textContent, '重要なお知らせ');
        assert.equal(title.querySelector('a'), null);
        assert.equal(scripted.querySelector('span.rssDcCreator').textContent, '不明');
        // Nor is a command of the program, in the address or in the description; two dates show none.
        assert.equal(command.querySelector('a'), null);
        assert.equal(command.querySelector('div.rssDescription').textContent, '<a href="app:config">設定</a>');
        assert.equal(command.querySelector('.rssDcDate'), null);
        assert.equal(document.querySelectorAll('#rssFeed a[href^="app:"], #rssFeed a[href^="javascript:"]').length, 0);
    });

    test('hides the news area when the feed cannot be had or read', async () => {
        for (const feed of ['gone.rdf', 'failing.rdf', 'moved.rdf', 'broken.rdf']) {
            await refresh(`${base}/news.rdf`);
            assert.equal(shown(news()), true, feed);
            await refresh(`${base}/${feed}`);
            assert.equal(shown(news()), false, feed);
        }
        // Switched off: an empty address hides the area without asking anyone.
        await refresh(`${base}/news.rdf`);
        const start = requests.length;
        await refresh('');
        assert.equal(shown(news()), false);
        assert.equal(requests.length, start);
        // An element that is not there: nothing happens.
        window.getRss10(`${base}/news.rdf`, 'noSuchElement');
        assert.equal(requests.length, start);
    });

    test('reads a feed that is served as plain text', async () => {
        await refresh(`${base}/plain.rdf`);
        assert.equal(shown(news()), true);
        assert.equal(news().children.length, 4);
    });

    test('replaces the items on each refresh and drops an answer that a later refresh overtook', async () => {
        await refresh(`${base}/news.rdf`);
        await refresh(`${base}/news.rdf`);
        assert.equal(news().children.length, 4);

        const before = window.finishedRequests;
        window.getRss10(`${base}/held.rdf`, 'rssFeed');
        await until(() => held !== null, 'the held request');
        await refresh(`${base}/other.rdf`);
        held();
        held = null;
        await until(() => window.finishedRequests === before + 2, 'the held answer');
        const titles = [...news().querySelectorAll('.rssTitle a, div.rssTitle')].map((e) => e.textContent);
        assert.ok(titles.includes('バージョン 2015.3 を公開しました'), titles.join());
        assert.ok(!titles.some((t) => t.includes('古いニュース')), titles.join());
    });

    test('gives the news area the window\'s height less 200 pixels when the window is resized', () => {
        for (const [height, expected] of [[700, '500px'], [480, '280px'], [150, '0px']]) {
            window.innerHeight = height;
            window.dispatchEvent(new window.Event('resize'));
            assert.equal(news().style.height, expected, `window ${height}`);
        }
    });
});
