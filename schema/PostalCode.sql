-- Reference database "Database/PostalCode.mdb": postal and telephone area codes of
-- Chinese cities and counties, one row each. The program only reads it.
--
-- The rows below are a small sample written for this project; a user loads a fuller
-- directory into the same table (see README).

BEGIN;

CREATE TABLE PostalCode (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Province    TEXT COLLATE NOCASE CHECK (length(Province) <= 255),
    City        TEXT COLLATE NOCASE CHECK (length(City) <= 255),
    AreaCode    TEXT COLLATE NOCASE CHECK (length(AreaCode) <= 255),
    PostalCode  TEXT COLLATE NOCASE CHECK (length(PostalCode) <= 255)
);

INSERT INTO PostalCode (Province, City, AreaCode, PostalCode) VALUES
    ('北京市', '北京', '010', '100000'),
    ('北京市', '朝阳', '010', '100020'),
    ('上海市', '上海', '021', '200000'),
    ('天津市', '天津', '022', '300000'),
    ('广东省', '广州', '020', '510000'),
    ('广东省', '深圳', '0755', '518000'),
    ('广东省', '珠海', '0756', '519000'),
    ('广东省', '佛山', '0757', '528000'),
    ('江苏省', '南京', '025', '210000'),
    ('江苏省', '苏州', '0512', '215000'),
    ('江苏省', '苏州工业园区', '0512', '215021'),
    ('江苏省', '昆山', '0512', '215300'),
    ('江苏省', '无锡', '0510', '214000'),
    ('浙江省', '杭州', '0571', '310000'),
    ('浙江省', '宁波', '0574', '315000'),
    ('山东省', '济南', '0531', '250000'),
    ('山东省', '青岛', '0532', '266000'),
    ('湖北省', '武汉', '027', '430000'),
    ('四川省', '成都', '028', '610000'),
    ('陕西省', '西安', '029', '710000'),
    ('辽宁省', '沈阳', '024', '110000'),
    ('辽宁省', '朝阳', '0421', '122000');

COMMIT;
