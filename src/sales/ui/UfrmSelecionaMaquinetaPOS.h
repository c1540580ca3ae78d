// The choice of one registered POS terminal (the shared dataset of maquineta_pos), whose request
// key, serial, establishment code and acquirer a payment sent to the validator takes.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;
class TDataSet;
class TDataSetModel;

class TfrmSelecionaMaquinaPOS : public QDialog
{
    Q_OBJECT
public:
    // Over the data module's zqMaquinetaPOS unless another dataset is given (not owned).
    explicit TfrmSelecionaMaquinaPOS(QWidget *parent = nullptr, TDataSet *dataset = nullptr);
    ~TfrmSelecionaMaquinaPOS() override;

    QString fChaveRequisicao;
    QString fSerial;
    QString fCodigoEstabelecimento;
    QString fAdquirente;

    void Abrir();
    void BtnOkClick();

    QTableView *cxGrid = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancelar = nullptr;
    TDataSet *Dataset() const { return fDataset; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TDataSet *fDataset;
    TDataSetModel *m_modelo = nullptr;
};
