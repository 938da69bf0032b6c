#pragma once
// The controls of the two survey pages, made and placed inside each page:
// the question with its three answers, and the comment box with its note.

class LWindow;

// The question 111 and the answers 112, 113 and either 115 "Ask me next
// time." (the survey was asked for, "Software"/"ShowSurveyNow") or 114;
// "ShowSurveyNow" is used up.
void LayoutSurveyQuestionPage(LWindow* page);
// The multi-line comment box 202 and the note 203 below it.
void LayoutSurveyCommentPage(LWindow* page);
