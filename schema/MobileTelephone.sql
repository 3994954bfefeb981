-- Reference database "Database/MobileTelephone.mdb": mobile number segments (the first
-- seven digits) with their home city and SIM card type. The user maintains it.
--
-- The segments below are a small sample written for this project; a user loads a fuller
-- directory into the same tables (see README).

BEGIN;

CREATE TABLE City (
    CityID    INTEGER PRIMARY KEY AUTOINCREMENT,
    CityName  TEXT COLLATE NOCASE CHECK (length(CityName) <= 50)
);

CREATE TABLE MobileTelephoneType (
    MobileTelephoneTypeID  INTEGER PRIMARY KEY AUTOINCREMENT,
    MobileTelephoneType    TEXT COLLATE NOCASE CHECK (length(MobileTelephoneType) <= 50)
);

-- MobileTelephoneCode: exactly seven digits; MobileTelephoneCity: City.CityID;
-- MobileTelephoneType: MobileTelephoneType.MobileTelephoneTypeID.
CREATE TABLE MobileTelephone (
    MobileTelephoneID    INTEGER PRIMARY KEY AUTOINCREMENT,
    MobileTelephoneCode  TEXT COLLATE NOCASE CHECK (length(MobileTelephoneCode) <= 50),
    MobileTelephoneCity  INTEGER,
    MobileTelephoneType  INTEGER
);

-- A segment is looked up by its digits (also when a new one is checked against those listed),
-- by its city and by its type.
CREATE INDEX MobileTelephone_Code ON MobileTelephone (MobileTelephoneCode);
CREATE INDEX MobileTelephone_MobileTelephoneCity ON MobileTelephone (MobileTelephoneCity);
CREATE INDEX MobileTelephone_MobileTelephoneType ON MobileTelephone (MobileTelephoneType);

INSERT INTO City (CityID, CityName) VALUES
    (1, '北京'), (2, '上海'), (3, '广州'), (4, '深圳'), (5, '杭州');

INSERT INTO MobileTelephoneType (MobileTelephoneTypeID, MobileTelephoneType) VALUES
    (1, '全球通'), (2, '神州行'), (3, '动感地带'), (4, '如意通');

INSERT INTO MobileTelephone (MobileTelephoneCode, MobileTelephoneCity, MobileTelephoneType) VALUES
    ('1390100', 1, 1),
    ('1390101', 1, 2),
    ('1350210', 2, 1),
    ('1380211', 2, 3),
    ('1392000', 3, 1),
    ('1302001', 3, 4),
    ('1360755', 4, 2),
    ('1385710', 5, 1);

COMMIT;
