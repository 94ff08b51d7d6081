-- Record sources of the reports. The report process runs this script on its read-only connection
-- to the reports database after opening it: the views are TEMP views, and the tables they name are
-- found in the application database that the reports database's links attach. Each view exposes
-- the columns the report filters name (p_person_id, p_state_nwcg, p_org_level1 ... pq_qual_code,
-- course_code, ts_start_date ...) with the columns its report shows.

-- Every person with the id and unit as the reports show them.
CREATE TEMP VIEW rpt_persons_base AS
SELECT p.*,
       substr(p.p_person_id, 1, 3) || '-' || substr(p.p_person_id, 4, 2) || '-' || substr(p.p_person_id, 6) AS person_id_display,
       substr(p.p_state_nwcg, 1, 2) || '-' || substr(p.p_state_nwcg, 3) || ' / ' || p.p_org_level1 || ' / ' ||
           p.p_org_level2 || ' / ' || p.p_org_level3 || ' / ' || p.p_org_level4 AS org_unit
FROM tbl_zefra_persons p;

-- Warning months of the expiry reports.
CREATE TEMP VIEW rpt_warn_months AS
SELECT (SELECT CAST(PT_Value AS INTEGER) FROM tbl_zefra_parameters WHERE PT_Key = 'pq_expire_warn_mm') AS quals_mm,
       (SELECT CAST(PT_Value AS INTEGER) FROM tbl_zefra_parameters WHERE PT_Key = 'ptas_expire_warn_mm') AS taskbooks_mm;

CREATE TEMP VIEW rptPersons AS
SELECT b.*, j.jet_port_name
FROM rpt_persons_base b LEFT JOIN tbl_zefra_jet_ports j ON j.jet_port_abbrev = b.p_primary_jet_port;

CREATE TEMP VIEW rptTest AS SELECT * FROM rptPersons;

CREATE TEMP VIEW rptPersonsCerts AS
SELECT b.*, q.pq_qual_type, q.pq_qual_code, q.pq_qual_risk_type, q.pq_effective_date, q.pq_expiration_date,
       q.pq_certifier, q.pq_qualification_level, js.job_title
FROM rpt_persons_base b
JOIN tbl_zefra_persons_quals q ON q.pq_person_id = b.p_person_id
LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = q.pq_qual_code AND js.job_risk_type = q.pq_qual_risk_type;

CREATE TEMP VIEW rptPersonsQual AS SELECT * FROM rptPersonsCerts;
CREATE TEMP VIEW rptPersonsQualSummary AS SELECT * FROM rptPersonsCerts;

CREATE TEMP VIEW rptCheckQualifications AS
SELECT c.*, CASE WHEN c.pq_expiration_date < clock_today() THEN 'Expired'
                 WHEN c.pq_expiration_date <= date(clock_today(), '+' || w.quals_mm || ' months') THEN 'Expiring'
                 ELSE 'Current' END AS qual_status
FROM rptPersonsCerts c, rpt_warn_months w;

-- Expiring within the warning months, and those already expired in a section of their own.
CREATE TEMP VIEW rptQualsToExpire AS
SELECT c.*, CASE WHEN date(c.pq_expiration_date) < clock_today() THEN 'Expired'
                 ELSE 'Expiring Within ' || w.quals_mm || ' Months' END AS expire_section
FROM rptPersonsCerts c, rpt_warn_months w
WHERE c.pq_expiration_date <= date(clock_today(), '+' || w.quals_mm || ' months');

CREATE TEMP VIEW rptPersonsCrewList AS
SELECT b.*, (SELECT group_concat(pph_phone_number_type || ' ' || pph_phone_number, ', ')
             FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = b.p_person_id) AS phone_numbers
FROM rpt_persons_base b;

CREATE TEMP VIEW rptPersonsFitness AS
SELECT b.* FROM rpt_persons_base b WHERE b.p_fitness_level IS NOT NULL;

CREATE TEMP VIEW rptPersonsFitnessExpire AS
SELECT b.* FROM rpt_persons_base b, rpt_warn_months w
WHERE b.p_fitness_expiration_date <= date(clock_today(), '+' || w.quals_mm || ' months');

CREATE TEMP VIEW rptPersonsNeedingReview AS
SELECT b.* FROM rpt_persons_base b WHERE b.p_review_date <= clock_today();

CREATE TEMP VIEW rptPersonsTargets AS
SELECT b.*, t.ptar_job_code, t.ptar_job_risk_type, t.ptar_target_created_date, t.ptar_priority, js.job_title
FROM rpt_persons_base b
JOIN tbl_zefra_persons_targets t ON t.ptar_person_id = b.p_person_id
LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = t.ptar_job_code AND js.job_risk_type = t.ptar_job_risk_type;

-- Each target position with the training it requires and whether the person completed it.
-- A target position without prerequisites still shows, with "no prerequisites" for its course.
CREATE TEMP VIEW rptTargetPrerequisites AS
SELECT t.*, coalesce(r.jpt_p_course_code, 'no prerequisites') AS prereq_course_code, r.jpt_p_course_risk_type AS prereq_risk_type,
       r.jpt_p_type, r.jpt_job_code IS NOT NULL AS prereq_exists,
       (SELECT max(ptra_completed_date) FROM tbl_zefra_persons_training
        WHERE ptra_person_id = t.p_person_id AND ptra_course_code = r.jpt_p_course_code
          AND ptra_course_risk_type = r.jpt_p_course_risk_type) AS prereq_completed_date
FROM rptPersonsTargets t
LEFT JOIN tbl_zefra_jobs_prereq_training r ON r.jpt_job_code = t.ptar_job_code AND r.jpt_risk_type = t.ptar_job_risk_type;

CREATE TEMP VIEW rptPersonsTaskBooks AS
SELECT b.*, k.ptas_job_code, k.ptas_job_risk_type, k.ptas_initiated_date, k.ptas_expiration_date,
       k.ptas_completed_date, k.ptas_certification_date, js.job_title
FROM rpt_persons_base b
JOIN tbl_zefra_persons_taskbooks k ON k.ptas_person_id = b.p_person_id
LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = k.ptas_job_code AND js.job_risk_type = k.ptas_job_risk_type;

CREATE TEMP VIEW rptTaskBooksToExpire AS
SELECT k.* FROM rptPersonsTaskBooks k, rpt_warn_months w
WHERE k.ptas_completed_date IS NULL
  AND k.ptas_expiration_date <= date(clock_today(), '+' || w.taskbooks_mm || ' months');

CREATE TEMP VIEW rpt_training_base AS
SELECT b.*, tr.ptra_course_code AS course_code, tr.ptra_course_risk_type AS risk_type, tr.ptra_planned_date,
       tr.ptra_completed_date, tr.ptra_score, tr.ptra_course_location, tr.ptra_hours, c.course_title, c.course_type
FROM rpt_persons_base b
JOIN tbl_zefra_persons_training tr ON tr.ptra_person_id = b.p_person_id
LEFT JOIN tbl_zefra_courses c ON c.course_code = tr.ptra_course_code AND c.risk_type = tr.ptra_course_risk_type;

-- Courses planned, and those still open; a planned course since taken shows when it was completed.
CREATE TEMP VIEW rptTrainingPlanned AS
SELECT * FROM rpt_training_base WHERE ptra_planned_date IS NOT NULL OR ptra_completed_date IS NULL;

CREATE TEMP VIEW rptTrainingCompleted AS
SELECT * FROM rpt_training_base WHERE ptra_completed_date IS NOT NULL;

-- Completed courses with the date a yearly refresher falls due.
CREATE TEMP VIEW rptTrainingRefresher AS
SELECT *, date(ptra_completed_date, '+1 year') AS refresher_due_date
FROM rpt_training_base WHERE ptra_completed_date IS NOT NULL;

-- Persons whose target position requires a course they have not completed.
CREATE TEMP VIEW rptTrainingCandidates AS
SELECT t.p_person_id, t.person_id_display, t.p_name_last_first_mi, t.p_state_nwcg, t.p_org_level1, t.p_org_level2,
       t.p_org_level3, t.p_org_level4, t.org_unit, t.ptar_job_code, t.ptar_job_risk_type,
       t.prereq_course_code AS course_code, t.prereq_risk_type AS risk_type, c.course_title
FROM rptTargetPrerequisites t
LEFT JOIN tbl_zefra_courses c ON c.course_code = t.prereq_course_code AND c.risk_type = t.prereq_risk_type
WHERE t.prereq_exists AND t.prereq_completed_date IS NULL;

-- Courses still needed for the positions persons aim at (the position as the qualification filter names it).
CREATE TEMP VIEW rptTrainingCoursesNeeded AS
SELECT t.*, t.ptar_job_code AS pq_qual_code, t.ptar_job_risk_type AS pq_qual_risk_type
FROM rptTrainingCandidates t;

CREATE TEMP VIEW rptTrainingScheduleList AS
SELECT s.*, c.course_title
FROM qry_zefra_training_scheduled s
LEFT JOIN tbl_zefra_courses c ON c.course_code = s.ts_course_code AND c.risk_type = s.ts_risk_type;

-- Instructors with the courses they are qualified to teach; the unit is their person's, when the
-- roster id is a person.
CREATE TEMP VIEW rptTrainingCourseInstructors AS
SELECT i.pi_person_id,
       substr(i.pi_person_id, 1, 3) || '-' || substr(i.pi_person_id, 4, 2) || '-' || substr(i.pi_person_id, 6) AS person_id_display,
       i.pi_name_last_first_mi, i.pi_agency, i.pi_phone, q.piq_course_qualified_to_teach, q.piq_course_risk_type,
       q.piq_expiration_date, q.piq_level, c.course_title, b.p_person_id, b.p_state_nwcg, b.p_org_level1, b.p_org_level2,
       b.p_org_level3, b.p_org_level4, coalesce(b.org_unit, '(not a person)') AS org_unit
FROM tbl_zefra_persons_instructors i
JOIN tbl_zefra_persons_instructor_qualifications q ON q.piq_person_id = i.pi_person_id
LEFT JOIN tbl_zefra_courses c ON c.course_code = q.piq_course_qualified_to_teach AND c.risk_type = q.piq_course_risk_type
LEFT JOIN rpt_persons_base b ON b.p_person_id = i.pi_person_id;

-- The selected students of a scheduled course.
CREATE TEMP VIEW rptTrainingCourseRoster AS
SELECT s.*, b.p_person_id, b.person_id_display, b.p_name_last_first_mi, b.org_unit, b.p_state_nwcg, b.p_org_level1,
       b.p_org_level2, b.p_org_level3, b.p_org_level4, tr.ptra_completed_date
FROM rptTrainingScheduleList s
JOIN tbl_zefra_persons_training tr ON tr.ptra_course_code = s.ts_course_code AND tr.ptra_course_risk_type = s.ts_risk_type
     AND tr.ptra_planned_date = s.ts_start_date AND tr.ptra_course_location = s.ts_facility_name
JOIN rpt_persons_base b ON b.p_person_id = tr.ptra_person_id;

-- Every person against every scheduled course, for the nomination form of the chosen ones.
CREATE TEMP VIEW rptTrainingNominationForm AS
SELECT s.*, b.p_person_id, b.person_id_display, b.p_name_last_first_mi, b.p_job_title, b.org_unit, b.p_state_nwcg,
       b.p_org_level1, b.p_org_level2, b.p_org_level3, b.p_org_level4, b.p_employment_status
FROM rptTrainingScheduleList s, rpt_persons_base b;

CREATE TEMP VIEW rptPersonsByIncident AS
SELECT i.incident_no, i.incident_name, i.incident_start_date, b.p_person_id, b.person_id_display,
       b.p_name_last_first_mi, b.org_unit, b.p_state_nwcg, b.p_org_level1, b.p_org_level2, b.p_org_level3,
       b.p_org_level4, e.pe_exp_type, e.pe_job_code, e.pe_job_risk_type, e.pe_experience_date, e.pe_evaluation
FROM tbl_zefra_persons_experience e
JOIN tbl_zefra_incidents i ON i.incident_no = e.pe_incident_no
JOIN rpt_persons_base b ON b.p_person_id = e.pe_person_id;

-- The incident qualification card: one band per person of the bar-code table, with the card's
-- approval texts and the person id masked when the mask switch is on.
CREATE TEMP VIEW rptIncidentQualCard AS
SELECT bc.*,
       CASE WHEN coalesce((SELECT sm_mask_ssn FROM tbl_zefra_ssn_mask LIMIT 1), 0) <> 0
            THEN 'XXX-XX-' || substr(bc.Person_Id, 6)
            ELSE substr(bc.Person_Id, 1, 3) || '-' || substr(bc.Person_Id, 4, 2) || '-' || substr(bc.Person_Id, 6)
       END AS card_person_id,
       substr(bc.State_NWCG, 1, 2) || '-' || substr(bc.State_NWCG, 3) AS card_state_nwcg,
       (SELECT cd_approved_by FROM tbl_zefra_card_defaults LIMIT 1) AS card_approved_by,
       (SELECT cd_date_approved FROM tbl_zefra_card_defaults LIMIT 1) AS card_date_approved,
       (SELECT cd_title FROM tbl_zefra_card_defaults LIMIT 1) AS card_title,
       CASE WHEN bc.Qual_Code1 IS NULL THEN 'No qualifications in force' END AS card_no_quals
FROM main.tbl_zefra_bar_code bc;

-- The training-needs reports (rptTrainingNeedsSummary, rptTrainingNeedsDetail) have no view: their
-- rows are made for each request (reports/NeedsReportRows.h), so that a unit's report costs what the
-- unit costs.
