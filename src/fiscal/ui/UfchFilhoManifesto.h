// What the record forms of a manifest's rows share: the state lists, the searches (answered by
// tests through ExecutarBusca), the owner and vehicle searches the editor and the trailer form
// both offer, and the base that checks a row before posting it and leaves the manifest in edit.
#pragma once

#include "shell/ui/UfchBase.h"

#include <QStringList>
#include <functional>

class QComboBox;
class TConexao;
class TDataSet;
class TlstAuxiliar;

namespace FichasManifesto {

// How the manifest's searches run: exec() unless a test answers them.
extern std::function<int(TlstAuxiliar &)> ExecutarBusca;
int Buscar(TlstAuxiliar &busca);

// "[AC] Acre" to "[TO] Tocantins", and the bare codes in the same order.
QStringList Estados();
QStringList SiglasUF();
// Chooses the coded item of `codigo` (-1 when none).
void SelecionarCodigo(QComboBox *combo, const QString &codigo);
// The code of the chosen coded item; empty when none.
QString CodigoEscolhido(const QComboBox *combo);

QString Texto(const TDataSet *q, const char *campo);
bool Editando(const TDataSet *q);
void PorEmEdicao(TDataSet *q);

// The owner's columns the vehicle's query does not bring.
struct TProprietario
{
    QString CpfCnpj, RgIe, Rntc, UF;
};
TProprietario LerProprietario(TConexao &conexao, const QVariant &idPessoa);

// The carrier search ("Lista auxiliar de Pessoas"): the row takes idPessoa and razaoSocial;
// the owner's other columns are returned. False when nothing was chosen.
bool BuscarProprietario(QWidget *pai, TConexao &conexao, TDataSet *veiculo, TProprietario &dono);
// The vehicles of all manifests of this kind ("T" or "R"), one per plate; the row takes the
// vehicle's columns and, when it has one, its owner and owner type. False when nothing was chosen.
bool BuscarVeiculo(QWidget *pai, TConexao &conexao, TDataSet *veiculo, const QString &tipo, TProprietario &dono);
// Clears the vehicle row's owner (idPessoa, razaoSocial, tipoProp).
void LimparProprietario(TDataSet *veiculo);

} // namespace FichasManifesto

class TfchFilhoManifesto : public TfchBase
{
    Q_OBJECT
public:
    explicit TfchFilhoManifesto(QWidget *parent = nullptr);

    // Salvar: the form's checks, then the base's post and commit.
    void Salvar();

protected:
    // The form's own checks and the parent's key; false (after its message) keeps the form open.
    virtual bool Validar() = 0;
    // "Deseja inserir outro registro?" answered yes: the new empty row is there.
    virtual void Outro() {}
    bool PostarJunto() override;
    void DesfazerJunto() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    void Aviso(const QString &texto, bool erro = false);
    TConexao &Conexao() const;

private:
    bool m_salvouNovo = false;
};
