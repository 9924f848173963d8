.load horalux
.mode list
SELECT horalux('2024-03-05 13:05:09', '%A %#d %B %Y, %H:%M');
SELECT horalux(1709643909, '%F %T %Z, week %V of %G');
SELECT horalux(-1.5, '%F %T.%L');
SELECT horalux(NULL, '%F') IS NULL;
SELECT horalux_parse('05/Mar/2024:13:05:09 +0100', '%d/%b/%Y:%H:%M:%S %z');
SELECT horalux_parse('2024-W10-2T08:00Z');
SELECT horalux('2024-13-01', '%F');
SELECT horalux('2024-03-05 12', '%F');
SELECT horalux('*', '%F');
SELECT horalux_parse('13:05', '%H:%M');
CREATE TABLE log(t TEXT, weekday TEXT GENERATED ALWAYS AS (horalux(t, '%A')));
CREATE INDEX log_week ON log(horalux(t, '%G-W%V'));
INSERT INTO log(t) VALUES ('2024-03-05 13:05:09'), ('2024-12-30 00:00:00');
SELECT t, weekday FROM log WHERE horalux(t, '%G-W%V') = '2025-W01';
INSERT INTO log(t) VALUES ('+1');
SELECT count(*) FROM log;
