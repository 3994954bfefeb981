-- Reference database "Database/Bus.mdb": city bus lines. The table City lists the cities;
-- each city has three tables named after its prefix JM: JM_Line (the lines), JM_Stations
-- (the stops) and JM_LineSource (which stop lies on which line). The program only reads it.
--
-- Two cities with a few lines each, written for this project as a sample (not a real network);
-- a user adds cities and their three tables (see README). The route search finds a stop by its
-- name and the lines through a stop and the stops of a line by the indexes below; it creates
-- them for a city that lacks them.

BEGIN;

CREATE TABLE City (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT COLLATE NOCASE CHECK (length(Name) <= 50),
    JM    TEXT COLLATE NOCASE CHECK (length(JM) <= 50)
);

CREATE TABLE bj_Line (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT COLLATE NOCASE CHECK (length(Name) <= 50),
    StartTime  TEXT COLLATE NOCASE CHECK (length(StartTime) <= 50),
    EndTime    TEXT COLLATE NOCASE CHECK (length(EndTime) <= 50),
    PassBy     TEXT COLLATE NOCASE,
    BusType    TEXT COLLATE NOCASE CHECK (length(BusType) <= 50)
);

CREATE TABLE bj_Stations (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT COLLATE NOCASE CHECK (length(Name) <= 50)
);

-- Line: bj_Line.ID; Station: bj_Stations.ID.
CREATE TABLE bj_LineSource (
    Line     INTEGER,
    Station  INTEGER
);

CREATE INDEX bj_Stations_Name ON bj_Stations (Name);
CREATE INDEX bj_LineSource_Station ON bj_LineSource (Station, Line);
CREATE INDEX bj_LineSource_Line ON bj_LineSource (Line, Station);

CREATE TABLE gz_Line (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT COLLATE NOCASE CHECK (length(Name) <= 50),
    StartTime  TEXT COLLATE NOCASE CHECK (length(StartTime) <= 50),
    EndTime    TEXT COLLATE NOCASE CHECK (length(EndTime) <= 50),
    PassBy     TEXT COLLATE NOCASE,
    BusType    TEXT COLLATE NOCASE CHECK (length(BusType) <= 50)
);

CREATE TABLE gz_Stations (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT COLLATE NOCASE CHECK (length(Name) <= 50)
);

-- Line: gz_Line.ID; Station: gz_Stations.ID.
CREATE TABLE gz_LineSource (
    Line     INTEGER,
    Station  INTEGER
);

CREATE INDEX gz_Stations_Name ON gz_Stations (Name);
CREATE INDEX gz_LineSource_Station ON gz_LineSource (Station, Line);
CREATE INDEX gz_LineSource_Line ON gz_LineSource (Line, Station);

INSERT INTO City (ID, Name, JM) VALUES (1, '北京', 'bj'), (2, '广州', 'gz');

INSERT INTO bj_Stations (ID, Name) VALUES
    (1, '公主坟'), (2, '复兴门'), (3, '西单'), (4, '天安门东'), (5, '王府井'),
    (6, '东单'), (7, '建国门'), (8, '北京站'), (9, '崇文门'), (10, '前门'),
    (11, '动物园'), (12, '西直门');

INSERT INTO bj_Line (ID, Name, StartTime, EndTime, PassBy, BusType) VALUES
    (1, '1路', '05:00', '23:00', '公主坟-复兴门-西单-天安门东-王府井-东单-建国门', '无轨电车'),
    (2, '9路', '05:30', '22:30', '北京站-崇文门-前门', '普通公交'),
    (3, '特2路', '06:00', '21:00', '前门-天安门东-王府井-东单-北京站', '双层巴士'),
    (4, '15路', '05:30', '22:00', '动物园-西直门-复兴门-西单', '普通公交'),
    (5, '夜1路', '23:00', '04:30', '', '普通公交');

INSERT INTO bj_LineSource (Line, Station) VALUES
    (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (1, 6), (1, 7),
    (2, 8), (2, 9), (2, 10),
    (3, 10), (3, 4), (3, 5), (3, 6), (3, 8),
    (4, 11), (4, 12), (4, 2), (4, 3);

INSERT INTO gz_Stations (ID, Name) VALUES
    (1, '火车站'), (2, '越秀公园'), (3, '中山纪念堂'), (4, '北京路'), (5, '海珠广场'),
    (6, '天河城'), (7, '体育中心'), (8, '珠江新城'), (9, '广州塔');

INSERT INTO gz_Line (ID, Name, StartTime, EndTime, PassBy, BusType) VALUES
    (1, '2路', '06:00', '22:30', '火车站-越秀公园-中山纪念堂-北京路-海珠广场', '普通公交'),
    (2, '10路', '06:30', '22:00', '北京路-天河城-体育中心', '空调巴士'),
    (3, '旅游1线', '08:00', '20:00', '体育中心-珠江新城-广州塔', '双层巴士');

INSERT INTO gz_LineSource (Line, Station) VALUES
    (1, 1), (1, 2), (1, 3), (1, 4), (1, 5),
    (2, 4), (2, 6), (2, 7),
    (3, 7), (3, 8), (3, 9);

COMMIT;
