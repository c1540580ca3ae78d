// A product picture enlarged in a small modal window: the picture at the top left of a scroll
// box, stretched proportionally to the box; "Sair" or Esc closes it.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QScrollArea;

class TfrmVisualizarImagem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVisualizarImagem(QWidget *parent = nullptr);

    // The caller's picture (a copy), shown at the box's size keeping its proportions.
    void SetImagem(const QImage &imagem);
    QImage Imagem() const { return m_imagem; }

    QScrollArea *ScrollBox1;
    QLabel *Image1;
    QPushButton *btnSair;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QImage m_imagem;
};
