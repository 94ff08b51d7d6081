-- Fictional demo data for an application database made by application.sql and
-- application_rows.sql. Every name, unit, address and number below is invented.
-- The one parameter :persons is the number of persons (300 when it is not bound).
-- Person ids are 9 followed by eight digits; numbers use the fictional 555-01xx range.

CREATE TEMP TABLE demo_params (persons INTEGER NOT NULL);
INSERT INTO demo_params (persons) VALUES (max(0, coalesce(CAST(:persons AS INTEGER), 300)));

-- Units: two fictional states, three units each.
INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name, nwcg_geograpnic_area) VALUES
    ('ZQNOR',  'Northmoor Demo District', 'Demo Area North'),
    ('ZQSOU',  'Southmoor Demo District', 'Demo Area North'),
    ('ZQLAKE', 'Lakeview Demo Station',   'Demo Area North'),
    ('ZXEAS',  'Eastfield Demo Forest',   'Demo Area East'),
    ('ZXWES',  'Westfield Demo Forest',   'Demo Area East'),
    ('ZXRIDG', 'Ridgeway Demo Park',      'Demo Area East');

INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev, org_level1_name) VALUES
    ('RG1', 'Demo Region One'), ('RG2', 'Demo Region Two'), ('RG3', 'Demo Region Three');
INSERT INTO tbl_zefra_orgs_level2 (org_level2_abbrev, org_level2_name) VALUES
    ('DST01', 'Demo District 01'), ('DST02', 'Demo District 02'), ('DST03', 'Demo District 03'),
    ('DST04', 'Demo District 04'), ('DST05', 'Demo District 05'), ('DST06', 'Demo District 06');
INSERT INTO tbl_zefra_orgs_level3 (org_level3_abbrev, org_level3_name) VALUES
    ('CRW01', 'Demo Crew 01'), ('CRW02', 'Demo Crew 02'), ('CRW03', 'Demo Crew 03'),
    ('CRW04', 'Demo Crew 04'), ('CRW05', 'Demo Crew 05'), ('CRW06', 'Demo Crew 06'),
    ('CRW07', 'Demo Crew 07'), ('CRW08', 'Demo Crew 08');
INSERT INTO tbl_zefra_orgs_level4 (org_level4_abbrev, org_level4_name) VALUES
    ('SQD1', 'Demo Squad 1'), ('SQD2', 'Demo Squad 2'), ('SQD3', 'Demo Squad 3'),
    ('SQD4', 'Demo Squad 4');

-- Whole units a person can belong to; once a level is "(Placeholder)" every later one is.
CREATE TEMP TABLE demo_units (
    unit_no INTEGER PRIMARY KEY, state_nwcg TEXT, l1 TEXT, l2 TEXT, l3 TEXT, l4 TEXT);
WITH levels (l1, l2, l3, l4) AS (VALUES
    ('RG1', 'DST01', 'CRW01', 'SQD1'),
    ('RG1', 'DST01', 'CRW01', 'SQD2'),
    ('RG1', 'DST01', 'CRW02', '(Placeholder)'),
    ('RG1', 'DST02', '(Placeholder)', '(Placeholder)'),
    ('RG2', 'DST03', 'CRW03', 'SQD3'),
    ('RG2', 'DST03', 'CRW04', '(Placeholder)'),
    ('RG2', 'DST04', 'CRW05', 'SQD4'),
    ('RG2', '(Placeholder)', '(Placeholder)', '(Placeholder)'),
    ('RG3', 'DST05', 'CRW06', '(Placeholder)'),
    ('RG3', 'DST05', 'CRW07', 'SQD1'),
    ('RG3', 'DST06', 'CRW08', '(Placeholder)'),
    ('RG3', 'DST06', '(Placeholder)', '(Placeholder)')
)
INSERT INTO demo_units (state_nwcg, l1, l2, l3, l4)
SELECT n.state_nwcg, l.l1, l.l2, l.l3, l.l4
FROM tbl_zefra_nwcgs AS n, levels AS l
WHERE n.state_nwcg <> '*'
ORDER BY n.state_nwcg, l.l1, l.l2, l.l3, l.l4;

CREATE TEMP TABLE demo_first (i INTEGER PRIMARY KEY, name TEXT, sex TEXT);
INSERT INTO demo_first (name, sex) VALUES
    ('Alder', 'M'), ('Brisa', 'F'), ('Corwin', 'M'), ('Delphine', 'F'), ('Evander', 'M'),
    ('Fenna', 'F'), ('Gideon', 'M'), ('Hollis', 'F'), ('Ivo', 'M'), ('Juniper', 'F'),
    ('Kestrel', 'M'), ('Linnea', 'F'), ('Mordecai', 'M'), ('Nerys', 'F'), ('Oswin', 'M'),
    ('Peregrin', 'M'), ('Quilla', 'F'), ('Rowan', 'M'), ('Saffi', 'F'), ('Tobiah', 'M'),
    ('Ulla', 'F'), ('Vesper', 'F'), ('Wystan', 'M'), ('Xanthe', 'F'), ('Yorick', 'M'),
    ('Zinnia', 'F'), ('Anselm', 'M'), ('Bryony', 'F'), ('Caspian', 'M'), ('Dagny', 'F'),
    ('Ebba', 'F'), ('Florian', 'M'), ('Greer', 'F'), ('Hamish', 'M'), ('Isolde', 'F'),
    ('Jasper', 'M'), ('Kirrin', 'F'), ('Lorcan', 'M'), ('Maelis', 'F'), ('Niall', 'M');

CREATE TEMP TABLE demo_last (i INTEGER PRIMARY KEY, name TEXT);
INSERT INTO demo_last (name) VALUES
    ('Ashbramble'), ('Brackenwold'), ('Cindermoss'), ('Dapplecombe'), ('Emberlyn'),
    ('Fernhollow'), ('Gorsefield'), ('Hazelspur'), ('Inkwhistle'), ('Juniperly'),
    ('Kettlebrook'), ('Larkspindle'), ('Mossgrove'), ('Nettlecroft'), ('Oakenshade'),
    ('Pinecastle'), ('Quillfeather'), ('Rookwarden'), ('Sorrelmead'), ('Thistledown'),
    ('Umberly'), ('Vetchworth'), ('Willowmere'), ('Yarrowby'), ('Zephyrcombe'),
    ('Alderwick'), ('Birchwhistle'), ('Cloverdell'), ('Duskmantle'), ('Elmsworth'),
    ('Foxglade'), ('Gladeborne'), ('Heathercote'), ('Ivybridge'), ('Jessamine'),
    ('Kingfisher'), ('Lichenfield'), ('Marshwillow'), ('Nightjar'), ('Oriel');

WITH RECURSIVE seq (n) AS (
    SELECT 1 WHERE (SELECT persons FROM demo_params) >= 1
    UNION ALL
    SELECT n + 1 FROM seq WHERE n < (SELECT persons FROM demo_params)
),
named AS (
    SELECT seq.n, f.name AS first_name, f.sex, l.name AS last_name,
           CASE WHEN seq.n % 5 = 0 THEN NULL
                ELSE substr('ABCDEFGHJKLMNPRSTW', 1 + seq.n % 18, 1) END AS mi,
           u.state_nwcg, u.l1, u.l2, u.l3, u.l4
    FROM seq
    JOIN demo_first AS f ON f.i = 1 + seq.n % 40
    JOIN demo_last  AS l ON l.i = 1 + (seq.n / 40) % 40
    JOIN demo_units AS u ON u.unit_no = 1 + seq.n % (SELECT count(*) FROM demo_units)
)
INSERT INTO tbl_zefra_persons (
    p_person_id, p_last_name, p_first_name, p_middle_initial, p_name_last_first_mi,
    p_job_title, p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4,
    p_available, p_availability_comment, p_availability_last_updated, p_review_date,
    p_quals_updated, p_electronic_address, p_home_address_line1, p_home_address_city,
    p_home_address_state, p_home_address_zip, p_emergency_contact, p_date_of_birth, p_sex,
    p_height, p_weight, p_blood_type, p_clothing_size,
    p_created_by, p_created_date, p_modified_by, p_modified_date)
SELECT
    '9' || printf('%08d', n),
    last_name,
    first_name,
    mi,
    last_name || ', ' || first_name || ' ' || coalesce(mi, ''),
    CASE n % 6 WHEN 0 THEN 'Demo Crew Member' WHEN 1 THEN 'Demo Engine Operator'
               WHEN 2 THEN 'Demo Dispatcher' WHEN 3 THEN 'Demo Squad Boss'
               WHEN 4 THEN 'Demo Logistics Clerk' ELSE 'Demo Station Lead' END,
    state_nwcg, l1, l2, l3, l4,
    CASE n % 3 WHEN 0 THEN -1 WHEN 1 THEN 0 END,
    CASE WHEN n % 3 = 1 THEN 'Demo: on leave' END,
    CASE WHEN n % 3 <> 2 THEN date('2025-01-01', '+' || (n % 300) || ' days') END,
    date('2024-06-01', '+' || (n % 500) || ' days'),
    date('2025-03-01', '+' || (n % 200) || ' days'),
    lower(first_name) || '.' || lower(last_name) || '.' || n || '@example.org',
    (100 + n % 900) || ' Demo Lane',
    CASE WHEN substr(state_nwcg, 1, 2) = 'ZQ' THEN 'Northmoor Demo Town' ELSE 'Eastfield Demo Town' END,
    substr(state_nwcg, 1, 2),
    '99' || printf('%03d', n % 1000),
    'Demo contact ' || last_name || ' at 208-555-01' || printf('%02d', (n + 7) % 100),
    date('1960-01-01', '+' || ((n * 7919) % 14600) || ' days'),
    sex,
    (60 + n % 18) || ' in',
    120 + n % 110,
    CASE n % 8 WHEN 0 THEN 'O+' WHEN 1 THEN 'A+' WHEN 2 THEN 'B+' WHEN 3 THEN 'AB+'
               WHEN 4 THEN 'O-' WHEN 5 THEN 'A-' WHEN 6 THEN 'B-' ELSE 'AB-' END,
    CASE n % 4 WHEN 0 THEN 'S' WHEN 1 THEN 'M' WHEN 2 THEN 'L' ELSE 'XL' END,
    'ZefraDemo', datetime('2025-01-01 08:00:00', '+' || (n % 500000) || ' minutes'),
    'ZefraDemo', datetime('2025-01-01 08:00:00', '+' || (n % 500000) || ' minutes')
FROM named;

-- Phone numbers: every person a work number, some a home, pager or fax number too.
INSERT INTO tbl_zefra_persons_phone_numbers (pph_person_id, pph_phone_number_type, pph_phone_number)
SELECT p.p_person_id, t.type, printf('%03d-555-01%02d', 200 + (p.rowid * t.k) % 700, (p.rowid + t.k) % 100)
FROM tbl_zefra_persons AS p
JOIN (SELECT 'WORK' AS type, 1 AS k, 1 AS every
      UNION ALL SELECT 'HOME', 3, 2
      UNION ALL SELECT 'PAGER', 5, 7
      UNION ALL SELECT 'FAX', 11, 11) AS t
  ON p.rowid % t.every = 0;

-- A few persons on the instructor and coordinator roster, with their contact data.
INSERT INTO tbl_zefra_persons_instructors (
    pi_person_id, pi_last_name, pi_first_name, pi_middle_initial, pi_name_last_first_mi,
    pi_instructor, pi_coordinator, pi_agency, pi_phone, pi_pager, pi_fax, pi_electronic_address,
    pi_created_by, pi_created_date, pi_modified_by, pi_modified_date)
SELECT p.p_person_id, p.p_last_name, p.p_first_name, p.p_middle_initial, p.p_name_last_first_mi,
       CASE WHEN p.rowid % 3 <> 0 THEN -1 ELSE 0 END,
       CASE WHEN p.rowid % 3 <> 1 THEN -1 ELSE 0 END,
       'Demo Agency ' || p.p_state_nwcg,
       (SELECT pph_phone_number FROM tbl_zefra_persons_phone_numbers
         WHERE pph_person_id = p.p_person_id AND pph_phone_number_type = 'WORK'),
       NULL, NULL, p.p_electronic_address,
       'ZefraDemo', p.p_created_date, 'ZefraDemo', p.p_created_date
FROM tbl_zefra_persons AS p
WHERE p.rowid % 97 = 0;

DROP TABLE demo_units;
DROP TABLE demo_first;
DROP TABLE demo_last;
DROP TABLE demo_params;
