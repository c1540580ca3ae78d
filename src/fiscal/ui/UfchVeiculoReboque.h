// A trailer of the manifest: its body type, plate, tara, state and a capacity above zero, and
// an owner other than the manifest's issuer when the box says so; an earlier trailer can be reused.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDBEditEx;

class TfchVeiculoReboque : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchVeiculoReboque();

    void btnSelecionaVeiculoClick();
    void btnPessoaClick();
    void cbVeiculoTerceirosClick();

    TDBEditEx *placaVeiculo, *cInt, *tara, *RENAVAM, *capKG, *capM3, *razaoSocial;
    QLineEdit *rgIe, *cpfCnpj, *rntc, *ufPes;
    QComboBox *cbTipoCarroceria, *cbUFVeiculo, *cbTipoProprietario;
    QCheckBox *cbVeiculoTerceiros;
    QPushButton *btnSelecionaVeiculo, *btnPessoa;

protected:
    void FormCreate() override;
    bool Validar() override;

private:
    void mostrarDono(const FichasManifesto::TProprietario &dono);
    void mostrarVeiculo();
};

// The body types, wheel types and owner types of the vehicle lists, in their stored order.
namespace FichasManifesto {
QStringList TiposCarroceria();
QStringList TiposRodado();
QStringList TiposProprietario();
} // namespace FichasManifesto
