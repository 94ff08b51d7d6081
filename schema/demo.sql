-- Fictional demo data for an application database made by application.sql and
-- application_rows.sql. Every name, unit, address and number below is invented.
-- The one parameter :persons is the number of persons (300 when it is not bound).
-- Person ids are 9 followed by eight digits; numbers use the fictional 555-01xx range.

-- today is the Julian day of the current date: dates are counted from it in days, which is
-- much cheaper per row than date modifiers. stamp is the time the rows are made. Both come from
-- the program's clock (:today, an ISO date, and :stamp), never from SQLite's.
CREATE TEMP TABLE demo_params (persons INTEGER NOT NULL, today REAL NOT NULL, stamp TEXT NOT NULL);
INSERT INTO demo_params (persons, today, stamp)
VALUES (max(0, coalesce(CAST(:persons AS INTEGER), 300)), julianday(:today), :stamp);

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

-- Reference codes of the demo: risk types, statuses, jet ports, certifiers, issuers, facilities
-- and incident classes. Names and places are invented.
INSERT INTO tbl_zefra_risk_types (risk_type, risk_type_description) VALUES
    ('WF', 'Wildland fire'), ('PF', 'Prescribed fire'), ('AH', 'All hazard');
INSERT INTO tbl_zefra_phone_number_types (phone_number_type) VALUES ('CELL');
INSERT INTO tbl_zefra_employment_statuses (employment_status_abbrev, employment_status_desc) VALUES
    ('PERM', 'Permanent full time'), ('SEAS', 'Seasonal'), ('TEMP', 'Temporary'),
    ('AD', 'Casual hire'), ('VOL', 'Volunteer'), ('COOP', 'Cooperator');
INSERT INTO tbl_zefra_jet_ports (jet_port_abbrev, jet_port_name) VALUES
    ('ZQN', 'Northmoor Demo Regional'), ('ZQS', 'Southmoor Demo Field'),
    ('ZXE', 'Eastfield Demo International'), ('ZXR', 'Ridgeway Demo Municipal');
INSERT INTO tbl_zefra_certifiers (certifier_name, certifier_inactive_date) VALUES
    ('Demo Board Northmoor', NULL), ('Demo Board Eastfield', NULL),
    ('Demo Training Officer Quillby', NULL), ('Demo Training Officer Farrow', NULL),
    ('Demo Fitness Lab Lakeview', NULL), ('Demo Board Retired', '2024-12-31');
INSERT INTO tbl_zefra_issuers (issuer_name, issuer_inactive_date) VALUES
    ('Demo Issuer Northmoor', NULL), ('Demo Issuer Eastfield', NULL),
    ('Demo Issuer Ridgeway', NULL), ('Demo Issuer Retired', '2024-06-30');
INSERT INTO tbl_zefra_training_locations (tl_facility_name, tl_facility_address, tl_sponsoring_agency,
    tl_facility_information, tl_contact_phone, tl_contact_fax) VALUES
    ('Northmoor Demo Training Center', '12 Demo Lane, Northmoor Demo Town', 'Demo Agency ZQNOR',
     'Classrooms for 40; field site behind the hall', '208-555-0140', '208-555-0141'),
    ('Eastfield Demo Fire Academy', '450 Demo Lane, Eastfield Demo Town', 'Demo Agency ZXEAS',
     'Dormitory on site', '307-555-0150', '307-555-0151'),
    ('Lakeview Demo Hall', '7 Demo Lane, Northmoor Demo Town', 'Demo Agency ZQLAKE',
     NULL, '208-555-0160', NULL);
INSERT INTO tbl_zefra_instructor_qualification_levels (iql_level) VALUES
    ('Lead Instructor'), ('Unit Instructor'), ('Adjunct Instructor');
INSERT INTO tbl_zefra_incident_fuel_types (fuel_type_code, fuel_type_desc) VALUES
    ('GR', 'Grass'), ('SH', 'Shrub'), ('TL', 'Timber litter'), ('SB', 'Slash and blowdown');
INSERT INTO tbl_zefra_incident_size_classes (size_class_code, size_class_desc) VALUES
    ('A', 'Up to 1/4 acre'), ('B', '1/4 to 10 acres'), ('C', '10 to 100 acres'),
    ('D', '100 to 300 acres'), ('E', '300 to 1,000 acres'), ('F', '1,000 to 5,000 acres'),
    ('G', '5,000 acres or more');
INSERT INTO tbl_zefra_incident_mgmt_levels (mgmt_level, mgmt_level_desc) VALUES
    ('T1', 'Type 1 team'), ('T2', 'Type 2 team'), ('T3', 'Type 3 organisation'),
    ('T4', 'Type 4 initial attack'), ('T5', 'Type 5 initial attack');

-- Positions: a firefighting ladder, leaders, specialists and a few all-hazard positions (some
-- codes exist under two risk types). Certification periods in years.
CREATE TEMP TABLE demo_jobs (i INTEGER PRIMARY KEY, code TEXT, risk TEXT);
INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_standard, job_cert_period,
    job_fitness_requirement, job_functional_area, job_active_date, job_inactive_date) VALUES
    ('FFT2', 'WF', 'Firefighter Type 2',                 'National', 5, 'A', 'Operations', '2015-01-01', NULL),
    ('FFT1', 'WF', 'Firefighter Type 1 (Squad Boss)',    'National', 5, 'A', 'Operations', '2015-01-01', NULL),
    ('ENGB', 'WF', 'Engine Boss',                        'National', 3, 'A', 'Operations', '2015-01-01', NULL),
    ('CRWB', 'WF', 'Crew Boss',                          'National', 3, 'A', 'Operations', '2015-01-01', NULL),
    ('HEQB', 'WF', 'Heavy Equipment Boss',               'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('STEN', 'WF', 'Strike Team Leader Engine',          'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('STCR', 'WF', 'Strike Team Leader Crew',            'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('TFLD', 'WF', 'Task Force Leader',                  'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('DIVS', 'WF', 'Division Supervisor',                'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('ICT5', 'WF', 'Incident Commander Type 5',          'National', 3, 'A', 'Command',    '2015-01-01', NULL),
    ('ICT4', 'WF', 'Incident Commander Type 4',          'National', 3, 'A', 'Command',    '2015-01-01', NULL),
    ('ICT3', 'WF', 'Incident Commander Type 3',          'National', 3, 'M', 'Command',    '2015-01-01', NULL),
    ('FALA', 'WF', 'Faller A',                           'National', 3, 'A', 'Operations', '2015-01-01', NULL),
    ('FALB', 'WF', 'Faller B',                           'National', 3, 'A', 'Operations', '2015-01-01', NULL),
    ('FIRB', 'WF', 'Firing Boss',                        'National', 3, 'M', 'Operations', '2015-01-01', NULL),
    ('SOFR', 'WF', 'Safety Officer Line',                'National', 3, 'A', 'Command',    '2015-01-01', NULL),
    ('DOZB', 'WF', 'Dozer Boss',                         'Region',   3, 'M', 'Operations', '2015-01-01', '2023-12-31'),
    ('RXB2', 'PF', 'Prescribed Fire Burn Boss Type 2',   'National', 3, 'M', 'Prescribed Fire', '2015-01-01', NULL),
    ('RXB3', 'PF', 'Prescribed Fire Burn Boss Type 3',   'State',    3, 'M', 'Prescribed Fire', '2015-01-01', NULL),
    ('FFT2', 'PF', 'Firefighter Type 2 (Prescribed)',    'State',    5, 'A', 'Prescribed Fire', '2015-01-01', NULL),
    ('ICT5', 'AH', 'Incident Commander Type 5 (All Hazard)', 'State', 3, 'L', 'Command',  '2018-01-01', NULL),
    ('PIOF', 'AH', 'Public Information Officer',         'National', 3, 'N', 'Command',    '2015-01-01', NULL),
    ('SITL', 'AH', 'Situation Unit Leader',              'National', 3, 'N', 'Planning',   '2015-01-01', NULL),
    ('RESL', 'AH', 'Resources Unit Leader',              'National', 3, 'N', 'Planning',   '2015-01-01', NULL),
    ('DOCL', 'AH', 'Documentation Unit Leader',          'Agency',   3, 'N', 'Planning',   '2015-01-01', NULL),
    ('SCKN', 'AH', 'Status Check-In Recorder',           'Agency',   3, 'N', 'Planning',   '2015-01-01', NULL),
    ('EMTB', 'AH', 'Emergency Medical Technician Basic', 'State',    2, 'L', 'Medical',    '2015-01-01', NULL),
    ('SPUL', 'AH', 'Supply Unit Leader',                 'National', 3, 'L', 'Logistics',  '2015-01-01', NULL),
    ('FDUL', 'AH', 'Food Unit Leader',                   'National', 3, 'L', 'Logistics',  '2015-01-01', NULL),
    ('DPRT', 'WF', 'Dispatch Recorder',                  'Agency',   5, 'N', 'Dispatch',   '2015-01-01', NULL);
INSERT INTO demo_jobs (code, risk) SELECT job_code, job_risk_type FROM tbl_zefra_jobs_skills ORDER BY rowid;

-- Courses, some withdrawn (inactive date in the past) and one not yet withdrawn but dated.
CREATE TEMP TABLE demo_courses (i INTEGER PRIMARY KEY, code TEXT, risk TEXT);
INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title, course_type, course_hours,
    course_standard, course_active_date, course_inactive_date) VALUES
    ('S-130',  'WF', 'Firefighter Training',                      'Classroom', 32, 'National', '2010-01-01', NULL),
    ('S-190',  'WF', 'Introduction to Wildland Fire Behavior',    'Classroom',  8, 'National', '2010-01-01', NULL),
    ('L-180',  'WF', 'Human Factors in the Wildland Fire Service', 'Classroom', 4, 'National', '2010-01-01', NULL),
    ('S-131',  'WF', 'Firefighter Type 1',                        'Classroom', 12, 'National', '2010-01-01', NULL),
    ('S-133',  'WF', 'Look Up, Look Down, Look Around',           'Online',     4, 'National', '2010-01-01', NULL),
    ('S-211',  'WF', 'Portable Pumps and Water Use',              'Field',     24, 'National', '2010-01-01', NULL),
    ('S-212',  'WF', 'Wildfire Chain Saws',                       'Field',     32, 'National', '2010-01-01', NULL),
    ('S-215',  'WF', 'Fire Operations in the Wildland/Urban Interface', 'Classroom', 28, 'National', '2010-01-01', NULL),
    ('S-219',  'WF', 'Firing Operations',                         'Classroom', 16, 'National', '2010-01-01', NULL),
    ('S-230',  'WF', 'Crew Boss (Single Resource)',               'Classroom', 24, 'National', '2010-01-01', NULL),
    ('S-231',  'WF', 'Engine Boss (Single Resource)',             'Classroom', 16, 'National', '2010-01-01', NULL),
    ('S-260',  'WF', 'Interagency Incident Business Management',  'Online',    12, 'National', '2010-01-01', NULL),
    ('S-270',  'WF', 'Basic Air Operations',                      'Classroom', 16, 'National', '2010-01-01', NULL),
    ('S-290',  'WF', 'Intermediate Wildland Fire Behavior',       'Classroom', 32, 'National', '2010-01-01', NULL),
    ('S-330',  'WF', 'Task Force/Strike Team Leader',             'Classroom', 32, 'National', '2010-01-01', NULL),
    ('S-339',  'WF', 'Division/Group Supervisor',                 'Classroom', 24, 'National', '2010-01-01', NULL),
    ('L-280',  'WF', 'Followership to Leadership',                'Classroom', 16, 'National', '2010-01-01', NULL),
    ('L-380',  'WF', 'Fireline Leadership',                       'Classroom', 32, 'National', '2010-01-01', NULL),
    ('S-200',  'WF', 'Initial Attack Incident Commander',         'Classroom', 16, 'National', '2010-01-01', NULL),
    ('S-300',  'WF', 'Extended Attack Incident Commander',        'Classroom', 24, 'National', '2010-01-01', NULL),
    ('S-390',  'WF', 'Introduction to Wildland Fire Behavior Calculations', 'Classroom', 32, 'National', '2010-01-01', NULL),
    ('S-130A', 'WF', 'Firefighter Training (former edition)',     'Classroom', 32, 'State',    '2005-01-01', '2012-12-31'),
    ('S-234',  'WF', 'Ignition Operations',                       'Classroom', 24, 'National', '2010-01-01', '2022-12-31'),
    ('RX-301', 'PF', 'Prescribed Fire Burn Boss',                 'Classroom', 40, 'National', '2010-01-01', NULL),
    ('RX-341', 'PF', 'Prescribed Fire Plan Preparation',          'Classroom', 32, 'State',    '2010-01-01', NULL),
    ('I-100',  'AH', 'Introduction to the Incident Command System', 'Online',   3, 'National', '2010-01-01', NULL),
    ('I-200',  'AH', 'Basic Incident Command System',             'Online',     6, 'National', '2010-01-01', NULL),
    ('I-300',  'AH', 'Intermediate Incident Command System',      'Classroom', 21, 'National', '2010-01-01', NULL),
    ('S-346',  'AH', 'Situation Unit Leader',                     'Classroom', 24, 'National', '2010-01-01', NULL),
    ('S-348',  'AH', 'Resources Unit Leader',                     'Classroom', 24, 'National', '2010-01-01', NULL),
    ('S-203',  'AH', 'Introduction to Incident Information',      'Classroom', 24, 'National', '2010-01-01', NULL),
    ('EMT-B',  'AH', 'Emergency Medical Technician Basic',        'Classroom', 120, 'State',   '2010-01-01', NULL);
INSERT INTO demo_courses (code, risk) SELECT course_code, risk_type FROM tbl_zefra_courses ORDER BY rowid;

-- Rules: required and suggested training, experience ladders, currency and equivalencies.
INSERT INTO tbl_zefra_jobs_prereq_training (jpt_job_code, jpt_risk_type, jpt_p_course_code,
    jpt_p_course_risk_type, jpt_p_type, jpt_standard) VALUES
    ('FFT2', 'WF', 'S-130', 'WF', 'RT', 'National'), ('FFT2', 'WF', 'S-190', 'WF', 'RT', 'National'),
    ('FFT2', 'WF', 'L-180', 'WF', 'RT', 'National'), ('FFT2', 'WF', 'I-100', 'AH', 'RT', 'National'),
    ('FFT1', 'WF', 'S-131', 'WF', 'RT', 'National'), ('FFT1', 'WF', 'S-133', 'WF', 'RT', 'National'),
    ('FFT1', 'WF', 'S-211', 'WF', 'ST', 'National'), ('FFT1', 'WF', 'S-212', 'WF', 'ST', 'National'),
    ('FFT1', 'WF', 'L-280', 'WF', 'ST', 'National'),
    ('ENGB', 'WF', 'S-230', 'WF', 'RT', 'National'), ('ENGB', 'WF', 'S-231', 'WF', 'RT', 'National'),
    ('ENGB', 'WF', 'S-290', 'WF', 'RT', 'National'), ('ENGB', 'WF', 'L-280', 'WF', 'ST', 'National'),
    ('CRWB', 'WF', 'S-230', 'WF', 'RT', 'National'), ('CRWB', 'WF', 'S-290', 'WF', 'RT', 'National'),
    ('CRWB', 'WF', 'L-280', 'WF', 'ST', 'National'),
    ('STEN', 'WF', 'S-330', 'WF', 'RT', 'National'), ('STCR', 'WF', 'S-330', 'WF', 'RT', 'National'),
    ('TFLD', 'WF', 'S-330', 'WF', 'RT', 'National'), ('TFLD', 'WF', 'L-380', 'WF', 'ST', 'National'),
    ('DIVS', 'WF', 'S-339', 'WF', 'RT', 'National'), ('DIVS', 'WF', 'L-380', 'WF', 'RT', 'National'),
    ('ICT5', 'WF', 'S-200', 'WF', 'ST', 'Agency'),  ('ICT4', 'WF', 'S-200', 'WF', 'RT', 'National'),
    ('ICT3', 'WF', 'S-300', 'WF', 'RT', 'National'), ('ICT3', 'WF', 'I-300', 'AH', 'RT', 'National'),
    ('FALB', 'WF', 'S-212', 'WF', 'RT', 'National'), ('FALA', 'WF', 'S-212', 'WF', 'RT', 'National'),
    ('FIRB', 'WF', 'S-219', 'WF', 'RT', 'National'),
    ('RXB2', 'PF', 'RX-301', 'PF', 'RT', 'National'), ('RXB3', 'PF', 'RX-341', 'PF', 'ST', 'State'),
    ('SITL', 'AH', 'S-346', 'AH', 'RT', 'National'), ('RESL', 'AH', 'S-348', 'AH', 'RT', 'National'),
    ('PIOF', 'AH', 'S-203', 'AH', 'RT', 'National'), ('EMTB', 'AH', 'EMT-B', 'AH', 'RT', 'State');

INSERT INTO tbl_zefra_jobs_prereq_experiences (jpe_job_code, jpe_risk_type, jpe_p_prereq_type,
    jpe_p_job_code, jpe_p_risk_type, jpe_exp_group_no, jpe_standard) VALUES
    ('FFT2', 'WF', 'TRN', 'FFT2', 'WF', 1, 'National'),
    ('FFT1', 'WF', 'JOB', 'FFT2', 'WF', 1, 'National'), ('FFT1', 'WF', 'TRN', 'FFT1', 'WF', 1, 'National'),
    ('ENGB', 'WF', 'JOB', 'FFT1', 'WF', 1, 'National'), ('ENGB', 'WF', 'TRN', 'ENGB', 'WF', 1, 'National'),
    ('CRWB', 'WF', 'JOB', 'FFT1', 'WF', 1, 'National'), ('CRWB', 'WF', 'TRN', 'CRWB', 'WF', 1, 'National'),
    ('STEN', 'WF', 'JOB', 'ENGB', 'WF', 1, 'National'), ('STEN', 'WF', 'TRN', 'STEN', 'WF', 1, 'National'),
    ('STCR', 'WF', 'JOB', 'CRWB', 'WF', 1, 'National'), ('STCR', 'WF', 'TRN', 'STCR', 'WF', 1, 'National'),
    ('TFLD', 'WF', 'JOB', 'STEN', 'WF', 1, 'National'), ('TFLD', 'WF', 'JOB', 'STCR', 'WF', 2, 'National'),
    ('TFLD', 'WF', 'TRN', 'TFLD', 'WF', 3, 'National'),
    ('DIVS', 'WF', 'JOB', 'TFLD', 'WF', 1, 'National'), ('DIVS', 'WF', 'TRN', 'DIVS', 'WF', 2, 'National'),
    ('ICT4', 'WF', 'JOB', 'ICT5', 'WF', 1, 'National'), ('ICT4', 'WF', 'JOB', 'FFT1', 'WF', 1, 'National'),
    ('ICT3', 'WF', 'JOB', 'ICT4', 'WF', 1, 'National'), ('ICT3', 'WF', 'JOB', 'STEN', 'WF', 2, 'National'),
    ('ICT3', 'WF', 'JOB', 'STCR', 'WF', 2, 'National'),
    ('FALA', 'WF', 'JOB', 'FALB', 'WF', 1, 'National'),
    ('RXB2', 'PF', 'JOB', 'RXB3', 'PF', 1, 'National'),
    ('SITL', 'AH', 'JOB', 'SCKN', 'AH', 1, 'National'), ('RESL', 'AH', 'JOB', 'SCKN', 'AH', 1, 'National');

INSERT INTO tbl_zefra_jobs_currency (jc_job_code, jc_risk_type, jc_c_job_code, jc_c_risk_type, jc_standard) VALUES
    ('FFT2', 'WF', 'FFT1', 'WF', 'National'), ('FFT2', 'WF', 'ENGB', 'WF', 'National'),
    ('FFT2', 'WF', 'CRWB', 'WF', 'National'), ('FFT2', 'WF', 'FALB', 'WF', 'National'),
    ('FFT1', 'WF', 'ENGB', 'WF', 'National'), ('FFT1', 'WF', 'CRWB', 'WF', 'National'),
    ('ENGB', 'WF', 'STEN', 'WF', 'National'), ('ENGB', 'WF', 'TFLD', 'WF', 'National'),
    ('CRWB', 'WF', 'STCR', 'WF', 'National'), ('CRWB', 'WF', 'TFLD', 'WF', 'National'),
    ('STEN', 'WF', 'TFLD', 'WF', 'National'), ('STCR', 'WF', 'TFLD', 'WF', 'National'),
    ('TFLD', 'WF', 'DIVS', 'WF', 'National'), ('ICT5', 'WF', 'ICT4', 'WF', 'National'),
    ('ICT4', 'WF', 'ICT3', 'WF', 'National'), ('FALB', 'WF', 'FALA', 'WF', 'National'),
    ('RXB3', 'PF', 'RXB2', 'PF', 'National'), ('SCKN', 'AH', 'RESL', 'AH', 'Agency');

INSERT INTO tbl_zefra_courses_equivalencies (equiv_course_code, equiv_course_risk_type, equiv_course_eq_code,
    equiv_course_eq_risk_type, equiv_course_standard) VALUES
    ('S-130', 'WF', 'S-130A', 'WF', 'National'),
    ('S-219', 'WF', 'S-234', 'WF', 'National'),
    ('S-234', 'WF', 'S-219', 'WF', 'National');

INSERT INTO tbl_zefra_courses_prereq_courses (cpc_course_code, cpc_risk_type, cpc_p_course_code,
    cpc_p_course_risk_type, cpc_p_type, cpc_standard) VALUES
    ('S-131', 'WF', 'S-130', 'WF', 'RT', 'National'), ('S-131', 'WF', 'S-190', 'WF', 'RT', 'National'),
    ('S-230', 'WF', 'S-131', 'WF', 'RT', 'National'), ('S-231', 'WF', 'S-131', 'WF', 'RT', 'National'),
    ('S-290', 'WF', 'S-190', 'WF', 'RT', 'National'), ('S-330', 'WF', 'S-290', 'WF', 'RT', 'National'),
    ('S-339', 'WF', 'S-330', 'WF', 'RT', 'National'), ('L-380', 'WF', 'L-280', 'WF', 'ST', 'National'),
    ('I-200', 'AH', 'I-100', 'AH', 'RT', 'National'), ('I-300', 'AH', 'I-200', 'AH', 'RT', 'National');

INSERT INTO tbl_zefra_courses_prereq_jobs (cpj_course_code, cpj_risk_type, cpj_p_job_code, cpj_p_risk_type,
    cpj_exp_group_no, cpj_exp_sub_group_no, cpj_exp_bool_operator, cpj_p_type, cpj_standard) VALUES
    ('S-230', 'WF', 'FFT1', 'WF', 1, 1, NULL, 'RJ', 'National'),
    ('S-330', 'WF', 'ENGB', 'WF', 1, 1, 'OR', 'RJ', 'National'),
    ('S-330', 'WF', 'CRWB', 'WF', 1, 2, NULL, 'RJ', 'National'),
    ('S-339', 'WF', 'TFLD', 'WF', 1, 1, NULL, 'RJ', 'National'),
    ('S-300', 'WF', 'ICT4', 'WF', 1, 1, NULL, 'RJ', 'National'),
    ('RX-301', 'PF', 'RXB3', 'PF', 1, 1, 'AND', 'RJ', 'National'),
    ('RX-301', 'PF', 'FIRB', 'WF', 1, 2, NULL, 'SJ', 'National');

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

-- Bulk load: the setup drops the large tables' secondary indexes before this script and makes
-- them again after it, which is far quicker than keeping them up to date row by row.

WITH RECURSIVE seq (n) AS (
    SELECT 1 WHERE (SELECT persons FROM demo_params) >= 1
    UNION ALL
    SELECT n + 1 FROM seq WHERE n < (SELECT persons FROM demo_params)
),
named AS (
    SELECT seq.n, f.name AS first_name, f.sex, l.name AS last_name,
           CASE WHEN seq.n % 5 = 0 THEN NULL
                ELSE substr('ABCDEFGHJKLMNPRSTW', 1 + seq.n % 18, 1) END AS mi,
           u.state_nwcg, u.l1, u.l2, u.l3, u.l4,
           CASE seq.n % 7 WHEN 2 THEN 'M' WHEN 3 THEN 'L' WHEN 4 THEN 'N' WHEN 5 THEN NULL ELSE 'A' END AS fitness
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
    p_employment_status, p_primary_jet_port, p_secondary_jet_port,
    p_fitness_level, p_fitness_certifier, p_fitness_effective_date, p_fitness_expiration_date,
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
    CASE n % 6 WHEN 0 THEN 'PERM' WHEN 1 THEN 'SEAS' WHEN 2 THEN 'TEMP' WHEN 3 THEN 'AD'
               WHEN 4 THEN 'VOL' ELSE 'COOP' END,
    CASE WHEN substr(state_nwcg, 1, 2) = 'ZQ' THEN 'ZQN' ELSE 'ZXE' END,
    CASE WHEN n % 2 = 0 THEN NULL WHEN substr(state_nwcg, 1, 2) = 'ZQ' THEN 'ZQS' ELSE 'ZXR' END,
    fitness,
    CASE WHEN fitness IN ('A', 'M', 'L') THEN 'Demo Fitness Lab Lakeview' END,
    CASE WHEN fitness IN ('A', 'M', 'L') THEN date((SELECT today FROM demo_params) - (n % 420)) END,
    CASE WHEN fitness IN ('A', 'M', 'L') THEN date((SELECT today FROM demo_params) - (n % 420), '+12 months') END,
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

-- A few persons on the instructor and coordinator roster, with their contact data (the roster keeps its own).
-- Every one of them teaches (so each unit with a roster entry has courses and instructors to list);
-- some coordinate too.
INSERT INTO tbl_zefra_persons_instructors (
    pi_person_id, pi_last_name, pi_first_name, pi_middle_initial, pi_name_last_first_mi,
    pi_instructor, pi_coordinator, pi_agency, pi_phone, pi_pager, pi_fax, pi_electronic_address,
    pi_created_by, pi_created_date, pi_modified_by, pi_modified_date)
SELECT p.p_person_id, p.p_last_name, p.p_first_name, p.p_middle_initial, p.p_name_last_first_mi,
       -1,
       CASE WHEN p.rowid % 3 <> 1 THEN -1 ELSE 0 END,
       'Demo Agency ' || p.p_state_nwcg,
       (SELECT pph_phone_number FROM tbl_zefra_persons_phone_numbers
         WHERE pph_person_id = p.p_person_id AND pph_phone_number_type = 'WORK'),
       printf('%03d-555-02%02d', 200 + p.rowid % 700, p.rowid % 100),
       printf('%03d-555-03%02d', 200 + p.rowid % 700, p.rowid % 100),
       p.p_electronic_address,
       'ZefraDemo', p.p_created_date, 'ZefraDemo', p.p_created_date
FROM tbl_zefra_persons AS p
WHERE p.rowid % 97 = 0;

-- Stations: two of every three units have a station, with ids from the station counter.
INSERT INTO tbl_zefra_station_info (si_station_id, si_station_address_line1, si_station_address_city,
    si_station_address_state, si_station_address_zip)
SELECT printf('%010d', u.unit_no), (10 + u.unit_no * 7) || ' Demo Lane',
       CASE WHEN substr(u.state_nwcg, 1, 2) = 'ZQ' THEN 'Northmoor Demo Town' ELSE 'Eastfield Demo Town' END,
       substr(u.state_nwcg, 1, 2), '99' || printf('%03d', 100 + u.unit_no)
FROM demo_units AS u
WHERE u.unit_no % 3 <> 0;
INSERT INTO tbl_zefra_orgs_stations (os_station_id, os_state_nwcg, os_org_level1_abbrev, os_org_level2_abbrev,
    os_org_level3_abbrev, os_org_level4_abbrev)
SELECT printf('%010d', u.unit_no), u.state_nwcg, u.l1, u.l2, u.l3, u.l4
FROM demo_units AS u
WHERE u.unit_no % 3 <> 0;
UPDATE tbl_zefra_parameters
SET PT_Value = (SELECT CAST(max(CAST(si_station_id AS INTEGER)) AS TEXT) FROM tbl_zefra_station_info)
WHERE PT_Key = 'si_station_id';

-- Organisation-level access of the demo users whose groups filter by unit: the data-entry user
-- keeps the Northmoor district and one region of Southmoor, the viewer the Eastfield forest.
INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, olauo_state_nwcg, olauo_org_level1,
    olauo_org_level2, olauo_org_level3, olauo_org_level4, olauo_org_comment) VALUES
    ('dataentry', -1, 'ZQNOR', '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)', 'Demo access'),
    ('dataentry',  0, 'ZQSOU', 'RG1', '(Wildcard)', '(Wildcard)', '(Wildcard)', 'Demo access'),
    ('viewer',    -1, 'ZXEAS', '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)', 'Demo access'),
    ('viewer',     0, 'ZXWES', 'RG2', 'DST03', '(Wildcard)', '(Wildcard)', 'Demo access');

-- Incidents of the last three years, newest first by number.
WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 60),
words (i, word) AS (VALUES (0, 'Cinder Ridge'), (1, 'Moss Hollow'), (2, 'Larkspur Flats'), (3, 'Ember Creek'),
    (4, 'Thistle Butte'), (5, 'Fernwater'), (6, 'Rook Canyon'), (7, 'Ashgrove'), (8, 'Quill Mesa'),
    (9, 'Sorrel Bench'), (10, 'Gorse Point'), (11, 'Nettle Draw'))
INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date,
    incident_fuel_type, incident_size_class, incident_mgmt_level)
SELECT CASE WHEN n % 2 = 0 THEN 'ZQ' ELSE 'ZX' END || '-DEMO-' || printf('%06d', n * 37),
       w.word || CASE n % 5 WHEN 0 THEN ' Complex' WHEN 4 THEN ' Flood' ELSE ' Fire' END,
       CASE n % 5 WHEN 4 THEN 'AH' WHEN 3 THEN 'PF' ELSE 'WF' END,
       date((SELECT today FROM demo_params) - (n * 17)),
       CASE WHEN n % 5 = 4 THEN NULL ELSE substr('GRSHTLSB', 1 + 2 * (n % 4), 2) END,
       CASE WHEN n % 5 = 4 THEN NULL ELSE substr('ABCDEFG', 1 + n % 7, 1) END,
       'T' || (1 + n % 5)
FROM seq JOIN words AS w ON w.i = n % 12;

-- Qualifications: eight to twelve positions per person, effective up to four years back, so
-- some have expired and some expire within the warning months. Every third person is a
-- trainee in one more position and every third other one in their last position, with the
-- task book and target position that go with it.
CREATE TEMP TABLE demo_slots (k INTEGER PRIMARY KEY);
WITH RECURSIVE seq (k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM seq WHERE k < 12)
INSERT INTO demo_slots (k) SELECT k FROM seq;
CREATE TEMP TABLE demo_job_periods (i INTEGER PRIMARY KEY, code TEXT, risk TEXT, period TEXT);
INSERT INTO demo_job_periods (i, code, risk, period)
SELECT j.i, j.code, j.risk, '+' || s.job_cert_period || ' years'
FROM demo_jobs AS j JOIN tbl_zefra_jobs_skills AS s ON s.job_code = j.code AND s.job_risk_type = j.risk;

INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,
    pq_effective_date, pq_expiration_date, pq_certifier, pq_qualification_level, pq_preferrred_position,
    pq_comments, pq_created_by, pq_created_date, pq_modified_by, pq_modified_date)
SELECT q.person_id, q.qual_type, j.code, j.risk, q.effective,
       date(q.effective, CASE q.qual_type WHEN 'TRN' THEN '+3 years' ELSE j.period END),
       CASE (q.r + q.k) % 5 WHEN 0 THEN 'Demo Board Northmoor' WHEN 1 THEN 'Demo Board Eastfield'
            WHEN 2 THEN 'Demo Training Officer Quillby' WHEN 3 THEN 'Demo Training Officer Farrow' END,
       CASE (q.r + q.k) % 4 WHEN 0 THEN 'National' WHEN 1 THEN 'State' WHEN 2 THEN 'Region' ELSE 'Agency' END,
       CASE WHEN q.k = 0 THEN '1' END,
       CASE WHEN (q.r + q.k) % 23 = 0 THEN 'Demo: recertified after review' END,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM (
    SELECT p.p_person_id AS person_id, p.rowid AS r, s.k,
           CASE WHEN p.rowid % 3 = 0 AND s.k = 8 + p.rowid % 5 OR p.rowid % 3 = 2 AND s.k = 7 + p.rowid % 5
                THEN 'TRN' ELSE 'JOB' END AS qual_type,
           date((SELECT today FROM demo_params) - (1 + (p.rowid * 37 + s.k * 211) % 1460)) AS effective
    FROM tbl_zefra_persons AS p
    JOIN demo_slots AS s ON s.k < 8 + p.rowid % 5 + (p.rowid % 3 = 0)
) AS q
JOIN demo_job_periods AS j ON j.i = 1 + (q.r * 7 + q.k) % (SELECT count(*) FROM demo_job_periods)
ORDER BY q.person_id;

INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type, ptas_initiated_date,
    ptas_expiration_date, ptas_issuer, ptas_completed_date, ptas_certifier, ptas_certification_date,
    ptas_comments, ptas_created_by, ptas_created_date, ptas_modified_by, ptas_modified_date)
SELECT pq_person_id, pq_qual_code, pq_qual_risk_type, pq_effective_date,
       date(pq_effective_date, '+36 months'),
       CASE p.rowid % 3 WHEN 0 THEN 'Demo Issuer Northmoor' WHEN 1 THEN 'Demo Issuer Eastfield' ELSE 'Demo Issuer Ridgeway' END,
       CASE WHEN p.rowid % 9 = 0 THEN min(date(pq_effective_date, '+200 days'), date((SELECT today FROM demo_params))) END,
       NULL, NULL, NULL,
       'ZefraDemo', pq_created_date, 'ZefraDemo', pq_modified_date
FROM tbl_zefra_persons_quals JOIN tbl_zefra_persons AS p ON p.p_person_id = pq_person_id
WHERE pq_qual_type = 'TRN';

INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type,
    ptar_target_created_date, ptar_priority, ptar_comments, ptar_created_by, ptar_created_date,
    ptar_modified_by, ptar_modified_date)
SELECT ptas_person_id, ptas_job_code, ptas_job_risk_type, ptas_initiated_date, '1', NULL,
       'ZefraDemo', ptas_initiated_date, 'ZefraDemo', ptas_initiated_date
FROM tbl_zefra_persons_taskbooks;

-- Training: three courses per person, the last one still planned for every other person.
CREATE TEMP TABLE demo_course_hours (i INTEGER PRIMARY KEY, code TEXT, risk TEXT, hours DOUBLE);
INSERT INTO demo_course_hours (i, code, risk, hours)
SELECT d.i, d.code, d.risk, c.course_hours
FROM demo_courses AS d JOIN tbl_zefra_courses AS c ON c.course_code = d.code AND c.risk_type = d.risk;

INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_priority,
    ptra_planned_date, ptra_completed_date, ptra_score, ptra_instructor, ptra_course_location, ptra_hours,
    ptra_host_agency, ptra_comments, ptra_created_by, ptra_created_date, ptra_modified_by, ptra_modified_date)
SELECT t.person_id, c.code, c.risk, CASE WHEN t.k = 2 THEN '1' END, t.planned,
       CASE WHEN t.pending THEN NULL ELSE date(t.planned, '+' || (c.hours / 8) || ' days') END,
       CASE WHEN t.pending THEN NULL ELSE 'Pass' END,
       CASE WHEN t.pending THEN NULL ELSE 'Demo Instructor ' || substr('ABCDEFGH', 1 + t.r % 8, 1) END,
       CASE t.r % 3 WHEN 0 THEN 'Northmoor Demo Training Center' WHEN 1 THEN 'Eastfield Demo Fire Academy'
            ELSE 'Lakeview Demo Hall' END,
       c.hours, 'Demo Agency ' || t.state_nwcg, NULL,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM (
    SELECT p.p_person_id AS person_id, p.rowid AS r, s.k, p.p_state_nwcg AS state_nwcg,
           s.k = 2 AND p.rowid % 2 = 0 AS pending,
           CASE WHEN s.k = 2 AND p.rowid % 2 = 0 THEN date((SELECT today FROM demo_params) + (10 + p.rowid % 120))
                ELSE date((SELECT today FROM demo_params) - (30 + (p.rowid * 53 + s.k * 401) % 2000)) END AS planned
    FROM tbl_zefra_persons AS p
    JOIN demo_slots AS s ON s.k < 3
) AS t
JOIN demo_course_hours AS c ON c.i = 1 + (t.r * 5 + t.k) % (SELECT count(*) FROM demo_course_hours)
ORDER BY t.person_id;

-- Experience: every other person worked one incident in their priority position. The incident
-- is named from its number as the incidents were made, the newest one included.
INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type,
    pe_incident_no, pe_experience_date, pe_operational_periods, pe_evaluation, pe_quality, pe_comments,
    pe_created_by, pe_created_date, pe_modified_by, pe_modified_date)
SELECT q.pq_person_id, CASE WHEN p.rowid % 10 = 0 THEN 'TRN' ELSE 'JOB' END, q.pq_qual_code, q.pq_qual_risk_type,
       i.incident_no, min(date(i.incident_start_date, '+' || (p.rowid % 5) || ' days'), date((SELECT today FROM demo_params))),
       1 + p.rowid % 14,
       CASE p.rowid / 2 % 12 WHEN 0 THEN 'U' WHEN 1 THEN 'N' ELSE 'S' END,
       CASE WHEN p.rowid / 2 % 12 = 0 THEN 'Demo: left the line early' END, NULL,
       'ZefraDemo', i.incident_start_date || ' 18:00:00', 'ZefraDemo', i.incident_start_date || ' 18:00:00'
FROM tbl_zefra_persons AS p
JOIN tbl_zefra_persons_quals AS q ON q.pq_person_id = p.p_person_id AND q.pq_preferrred_position = '1'
JOIN tbl_zefra_incidents AS i
  ON i.incident_no = CASE WHEN (1 + p.rowid / 2 % 60) % 2 = 0 THEN 'ZQ' ELSE 'ZX' END || '-DEMO-'
                     || printf('%06d', (1 + p.rowid / 2 % 60) * 37)
WHERE p.rowid % 2 = 0;

-- A few scheduled courses in the coming months, taught by roster instructors where there are any.
INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date,
    ts_start_time, ts_end_time, ts_facility_name, ts_sponsor_agency, ts_size, ts_hours, ts_tuition,
    ts_priority, ts_comment, ts_instructor_id, ts_coordinator_id)
SELECT c.code, c.risk, date((SELECT today FROM demo_params) + (14 * s.k + 21)),
       date((SELECT today FROM demo_params) + (14 * s.k + 21 + max(0, CAST(c.hours / 8 AS INTEGER) - 1))),
       '0800', '1700', l.tl_facility_name, l.tl_sponsoring_agency, 24, c.hours, 150 + 25 * s.k, 1 + s.k % 3,
       NULL,
       (SELECT pi_person_id FROM tbl_zefra_persons_instructors AS a WHERE a.pi_instructor = -1
         AND (SELECT count(*) FROM tbl_zefra_persons_instructors AS b
              WHERE b.pi_instructor = -1 AND b.pi_person_id < a.pi_person_id) = s.k),
       (SELECT pi_person_id FROM tbl_zefra_persons_instructors AS a WHERE a.pi_coordinator = -1
         AND (SELECT count(*) FROM tbl_zefra_persons_instructors AS b
              WHERE b.pi_coordinator = -1 AND b.pi_person_id < a.pi_person_id) = s.k)
FROM demo_slots AS s
JOIN demo_course_hours AS c ON c.i = 1 + s.k * 2
JOIN tbl_zefra_training_locations AS l ON l.rowid = 1 + s.k % 3
WHERE s.k < 8;

-- Planned trainees of the scheduled courses: a few persons each, tied by course, start date and
-- facility; and the roster's instructors qualified to teach those courses (some no longer).
INSERT OR IGNORE INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type,
    ptra_priority, ptra_planned_date, ptra_completed_date, ptra_course_location, ptra_hours, ptra_host_agency,
    ptra_created_by, ptra_created_date, ptra_modified_by, ptra_modified_date)
SELECT p.p_person_id, ts.ts_course_code, ts.ts_risk_type, '1', ts.ts_start_date, NULL, ts.ts_facility_name,
       ts.ts_hours, ts.ts_sponsor_agency,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM tbl_zefra_training_scheduled AS ts
JOIN tbl_zefra_persons AS p ON p.rowid IN (SELECT 1 + (ts.rowid * 37 + k * 11) % max(1, (SELECT count(*) FROM tbl_zefra_persons))
                                           FROM demo_slots WHERE k < 6);

INSERT OR IGNORE INTO tbl_zefra_persons_instructor_qualifications (piq_person_id, piq_course_qualified_to_teach,
    piq_course_risk_type, piq_expiration_date, piq_level, piq_comments, piq_created_by, piq_created_date,
    piq_modified_by, piq_modified_date)
SELECT pi.pi_person_id, ts.ts_course_code, ts.ts_risk_type,
       CASE WHEN pi.rowid % 4 = 0 THEN date((SELECT today FROM demo_params), '-30 days')
            ELSE date((SELECT today FROM demo_params), '+2 years') END,
       (SELECT iql_level FROM tbl_zefra_instructor_qualification_levels ORDER BY iql_level LIMIT 1), NULL,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM tbl_zefra_training_scheduled AS ts
JOIN tbl_zefra_persons_instructors AS pi ON pi.pi_instructor = -1 AND (pi.rowid + ts.rowid) % 2 = 0;

-- Workforce requirements: a few positions for every unit persons belong to, for each whole state
-- and for the units the demo users' access rows name (their default unit opens with its needs).
CREATE TEMP TABLE demo_need_units (n INTEGER PRIMARY KEY, state_nwcg TEXT, l1 TEXT, l2 TEXT, l3 TEXT, l4 TEXT);
INSERT INTO demo_need_units (state_nwcg, l1, l2, l3, l4)
SELECT state_nwcg, l1, l2, l3, l4 FROM demo_units
UNION
SELECT state_nwcg, '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)' FROM tbl_zefra_nwcgs WHERE state_nwcg <> '*'
UNION
SELECT olauo_state_nwcg, olauo_org_level1, olauo_org_level2, olauo_org_level3, olauo_org_level4
FROM tbl_zefra_uac_ola_user_org;
INSERT OR IGNORE INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3,
    tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs, tn_comment)
SELECT u.state_nwcg, u.l1, u.l2, u.l3, u.l4, j.code, j.risk,
       CASE WHEN u.l1 = '(Wildcard)' THEN 10 ELSE 1 END * (1 + (u.n + s.k) % 6),
       CASE WHEN (u.n + s.k) % 7 = 0 THEN 'Demo: needed for the coming season' END
FROM demo_need_units AS u
JOIN demo_slots AS s ON s.k < 4 + u.n % 3
JOIN (SELECT row_number() OVER (ORDER BY d.i) AS i, d.code, d.risk
      FROM demo_jobs AS d JOIN tbl_zefra_jobs_skills AS js ON js.job_code = d.code AND js.job_risk_type = d.risk
      WHERE js.job_inactive_date IS NULL) AS j
  ON j.i = 1 + (u.n * 5 + s.k * 3) % (SELECT count(*) FROM tbl_zefra_jobs_skills WHERE job_inactive_date IS NULL);
DROP TABLE demo_need_units;

-- Trainees of the needed positions: for each workforce requirement a person of the unit who
-- holds no qualification in the position becomes a trainee in it, with a current trainee
-- qualification, an open task book and the position as target; another has it as a target at
-- priority 2. A person is a trainee for one requirement at most, whole states served first.
CREATE TEMP TABLE demo_trainees (person_id TEXT, r INTEGER, code TEXT, risk TEXT, priority TEXT,
    PRIMARY KEY (person_id, code, risk));
-- Each requirement (k: its place among its unit's requirements) with every demo unit it covers.
CREATE TEMP VIEW demo_needs_in_units AS
WITH needs AS (
    SELECT tn.rowid AS need, tn.*, row_number() OVER (PARTITION BY tn_state_nwcg, tn_org_level1, tn_org_level2,
                                    tn_org_level3, tn_org_level4 ORDER BY tn_job_code, tn_risk_type) - 1 AS k
    FROM tbl_zefra_training_needs AS tn
)
SELECT n.*, u.unit_no
FROM needs AS n
JOIN demo_units AS u ON u.state_nwcg = n.tn_state_nwcg
 AND (n.tn_org_level1 = '(Wildcard)' OR u.l1 = n.tn_org_level1)
 AND (n.tn_org_level2 = '(Wildcard)' OR u.l2 = n.tn_org_level2)
 AND (n.tn_org_level3 = '(Wildcard)' OR u.l3 = n.tn_org_level3)
 AND (n.tn_org_level4 = '(Wildcard)' OR u.l4 = n.tn_org_level4);
WITH units AS (
    SELECT n.*, count(*) OVER (PARTITION BY n.need) AS cnt,
           row_number() OVER (PARTITION BY n.need ORDER BY n.unit_no) - 1 AS ui
    FROM demo_needs_in_units AS n
),
candidates AS (
    SELECT u.need, u.tn_org_level1 = '(Wildcard)' AS whole, s.k AS c, u.tn_job_code AS code, u.tn_risk_type AS risk,
           (SELECT count(*) FROM demo_units)
             * ((u.k + s.k) % max(1, (SELECT persons FROM demo_params) / (SELECT count(*) FROM demo_units)))
             + u.unit_no - 1 AS person_rowid
    FROM units AS u
    JOIN demo_slots AS s ON u.ui = (u.k * 5 + s.k) % u.cnt
),
free AS (
    SELECT c.need, c.whole, c.c, c.code, c.risk, p.p_person_id AS person_id, p.rowid AS r
    FROM candidates AS c
    JOIN tbl_zefra_persons AS p ON p.rowid = c.person_rowid
    WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_quals AS q
                      WHERE q.pq_person_id = p.p_person_id AND q.pq_qual_code = c.code
                        AND q.pq_qual_risk_type = c.risk)
      AND (SELECT count(*) FROM tbl_zefra_persons_quals AS q WHERE q.pq_person_id = p.p_person_id) < 13
),
ranked AS (
    SELECT f.*, row_number() OVER (PARTITION BY f.need ORDER BY f.c) AS rank FROM free AS f
),
first_of_person AS (
    SELECT f.*, row_number() OVER (PARTITION BY f.person_id ORDER BY f.rank, f.whole DESC, f.need) AS nth
    FROM ranked AS f
),
trainee AS (
    SELECT f.*, row_number() OVER (PARTITION BY f.need ORDER BY f.c) AS pick FROM first_of_person AS f WHERE f.nth = 1
)
INSERT OR IGNORE INTO demo_trainees (person_id, r, code, risk, priority)
SELECT person_id, r, code, risk, '1' FROM trainee WHERE pick = 1;

INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,
    pq_effective_date, pq_expiration_date, pq_certifier, pq_qualification_level, pq_preferrred_position,
    pq_comments, pq_created_by, pq_created_date, pq_modified_by, pq_modified_date)
SELECT t.person_id, 'TRN', t.code, t.risk, date((SELECT today FROM demo_params) - (30 + t.r % 300)),
       date((SELECT today FROM demo_params) - (30 + t.r % 300), '+3 years'),
       CASE t.r % 2 WHEN 0 THEN 'Demo Training Officer Quillby' ELSE 'Demo Training Officer Farrow' END,
       'National', NULL, NULL,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM demo_trainees AS t;

INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type,
    ptas_initiated_date, ptas_expiration_date, ptas_issuer, ptas_completed_date, ptas_certifier,
    ptas_certification_date, ptas_comments, ptas_created_by, ptas_created_date, ptas_modified_by, ptas_modified_date)
SELECT t.person_id, t.code, t.risk, date((SELECT today FROM demo_params) - (30 + t.r % 300)),
       date((SELECT today FROM demo_params) - (30 + t.r % 300), '+36 months'),
       CASE t.r % 3 WHEN 0 THEN 'Demo Issuer Northmoor' WHEN 1 THEN 'Demo Issuer Eastfield' ELSE 'Demo Issuer Ridgeway' END,
       NULL, NULL, NULL, NULL,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM demo_trainees AS t;

-- The second target of each requirement: a later candidate that has not the position yet.
WITH others AS (
    SELECT n.need, n.tn_job_code AS code, n.tn_risk_type AS risk, p.p_person_id AS person_id, p.rowid AS r,
           row_number() OVER (PARTITION BY n.need ORDER BY p.rowid) AS pick
    FROM demo_needs_in_units AS n
    JOIN tbl_zefra_persons AS p ON p.rowid = (SELECT count(*) FROM demo_units) * (4 + n.k % 2) + n.unit_no - 1
    WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_quals AS q
                      WHERE q.pq_person_id = p.p_person_id AND q.pq_qual_code = n.tn_job_code
                        AND q.pq_qual_risk_type = n.tn_risk_type)
)
INSERT OR IGNORE INTO demo_trainees (person_id, r, code, risk, priority)
SELECT person_id, r, code, risk, '2' FROM others WHERE pick = 1;

INSERT OR IGNORE INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type,
    ptar_target_created_date, ptar_priority, ptar_comments, ptar_created_by, ptar_created_date,
    ptar_modified_by, ptar_modified_date)
SELECT t.person_id, t.code, t.risk, date((SELECT today FROM demo_params) - (30 + t.r % 300)), t.priority, NULL,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM demo_trainees AS t;
DROP TABLE demo_trainees;
DROP VIEW demo_needs_in_units;

-- Teaching history: every roster instructor taught a few courses over the last years.
INSERT OR IGNORE INTO tbl_zefra_persons_instructor_history (pih_person_id, pih_course_taught, pih_course_risk_type,
    pih_date_course_taught, pih_hours_taught, pih_level, pih_comments, pih_created_by, pih_created_date,
    pih_modified_by, pih_modified_date)
SELECT pi.pi_person_id, c.code, c.risk, date((SELECT today FROM demo_params) - (20 + (pi.rowid * 61 + s.k * 173) % 1500)),
       c.hours, (SELECT iql_level FROM tbl_zefra_instructor_qualification_levels ORDER BY iql_level LIMIT 1),
       CASE WHEN s.k = 0 AND pi.rowid % 2 = 0 THEN 'Demo: taught with a co-instructor' END,
       'ZefraDemo', (SELECT stamp FROM demo_params), 'ZefraDemo', (SELECT stamp FROM demo_params)
FROM tbl_zefra_persons_instructors AS pi
JOIN demo_slots AS s ON s.k < 2 + pi.rowid % 3
JOIN demo_course_hours AS c ON c.i = 1 + (pi.rowid * 3 + s.k * 5) % (SELECT count(*) FROM demo_course_hours)
WHERE pi.pi_instructor = -1;

DROP TABLE demo_units;
DROP TABLE demo_jobs;
DROP TABLE demo_courses;
DROP TABLE demo_slots;
DROP TABLE demo_job_periods;
DROP TABLE demo_course_hours;
DROP TABLE demo_first;
DROP TABLE demo_last;
DROP TABLE demo_params;
